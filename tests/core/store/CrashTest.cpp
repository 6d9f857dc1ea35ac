#include "CrashContent.h"
#include "core/common/AtomicFile.h"
#include "core/common/Seams.h"
#include "core/store/Locks.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 numberAfter(const QByteArray& text, const QByteArray& key)
{
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return -1;
    qsizetype e = at + key.size();
    while (e < text.size() && text[e] >= '0' && text[e] <= '9')
        ++e;
    return text.mid(at + key.size(), e - at - key.size()).toLongLong();
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// A process writing records, settings and lock files is killed at random points many times
// (ZOLMAR_CRASH_KILLS, default 400). After every kill each file holds the content of one generation
// whole (the old or the new one, never older than before), a lock file left behind is whole, and what
// a kill leaves besides are temporaries of the program's naming pattern, which the next folder lock
// after an hour removes from a record folder.
TEST(Crash, EveryFileIsOldOrNewAndWholeAfterManyKills)
{
    testsupport::TempFolder tmp;
    const QString data = tmp.path() + QStringLiteral("data/");
    const QString folder = data + QStringLiteral("DataBase/Firma/Article/");
    const QString sys = data + QStringLiteral("SysData/");
    QDir().mkpath(folder);
    QDir().mkpath(sys);
    tmp.write(QStringLiteral("data/DataBase/Firma/Article/1.INI"), crash::article(0));
    tmp.write(QStringLiteral("data/DataBase/Firma/Article/2.INI"), crash::article(0));
    tmp.write(QStringLiteral("data/SysData/steps.INI"), crash::steps(0, 0, 0));
    tmp.write(QStringLiteral("data/SysData/CommonSettings.INI"), crash::settings(0));
    const int kills =
        qEnvironmentVariableIsSet("ZOLMAR_CRASH_KILLS") ? qEnvironmentVariableIntValue("ZOLMAR_CRASH_KILLS") : 400;
    const QRegularExpression wholeLock(QStringLiteral("^\\[Worker\\]\\r\\nWorker=[^\\r\\n]*\\r\\nBlocked=[0-9]+(,[0-9]+)?\\r\\n$"));
    // The removal turn is written with one write: empty (killed right after its create) or whole; a give-back
    // takes it as a second name of its whole lock.
    const QRegularExpression wholeTurn(
        QStringLiteral("^(\\[Worker\\]\\r\\nWorker=[^\\r\\n]*\\r\\nBlocked=[0-9]+(,[0-9]+)?\\r\\n"
                       "(Process=[0-9]+\\r\\nNonce=[0-9a-f]+\\r\\n)?)?$"));

    QRandomGenerator rnd(4711);
    qint64 lastArticle[2] = {0, 0}, lastSettings = 0, lastA = 0, lastB = 0, lastC = 0;
    int locksLeft = 0, turnsLeft = 0, generations = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE(k);
        const qint64 start = qint64(k + 1) * 1000000;
        QProcess p;
        p.start(QStringLiteral(STORE_CRASH_WORKER), {data, QString::number(start)});
        ASSERT_TRUE(p.waitForStarted(30000));
        ASSERT_TRUE(p.waitForReadyRead(30000));
        QThread::usleep(rnd.bounded(25000));
        p.kill();  // SIGKILL
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();

        for (int a = 0; a < 2; ++a) {
            const QByteArray t = readFile(folder + QString::number(a + 1) + QStringLiteral(".INI"));
            const qint64 g = numberAfter(t, "Name=Artikel ");
            ASSERT_EQ(t, crash::article(g)) << "article " << a + 1 << " torn";
            ASSERT_GE(g, lastArticle[a]);
            lastArticle[a] = g;
        }
        const QByteArray s = readFile(sys + QStringLiteral("CommonSettings.INI"));
        const qint64 gs = numberAfter(s, "K0=");
        ASSERT_EQ(s, crash::settings(gs)) << "settings torn";
        ASSERT_GE(gs, lastSettings);
        lastSettings = gs;
        const QByteArray st = readFile(sys + QStringLiteral("steps.INI"));
        const qint64 ga = numberAfter(st, "A="), gb = numberAfter(st, "B="), gc = numberAfter(st, "C=");
        ASSERT_EQ(st, crash::steps(ga, gb, gc)) << "steps torn";
        // Written A, B, C in turn, one write each: a later key never ahead of an earlier one, and no key
        // older than before.
        ASSERT_TRUE(ga >= gb && gb >= gc) << st.toStdString();
        ASSERT_GE(ga, lastA);
        ASSERT_GE(gb, lastB);
        ASSERT_GE(gc, lastC);
        lastA = ga;
        lastB = gb;
        lastC = gc;
        if (gc >= start)
            generations += int(gc - start + 1);

        for (const QString& lock : {folder + FolderLockFile, folder + QStringLiteral("L1.BLK")}) {
            if (!QFileInfo::exists(lock))
                continue;
            ASSERT_TRUE(wholeLock.match(QString::fromUtf8(readFile(lock))).hasMatch()) << "lock torn";
            ASSERT_TRUE(QFile::remove(lock));  // a lock the killed process left behind: lifted by hand
            ++locksLeft;
        }
        // A removal turn the killed process held: the next remover would wait until it has stood for the limit
        // (80 s) before replacing it, far longer than a worker lives here; removed by hand as well.
        const QString turn = folder + QStringLiteral(".BLOCKED.TXT.lift");
        if (QFileInfo::exists(turn)) {
            ASSERT_TRUE(wholeTurn.match(QString::fromUtf8(readFile(turn))).hasMatch()) << "turn torn";
            ASSERT_TRUE(QFile::remove(turn));
            ++turnsLeft;
        }
    }
    const QStringList left = hiddenFiles(folder) + hiddenFiles(sys);
    std::printf("crash: %d kills, %d generations written whole, %d lock files, %d removal turns and %lld "
                "temporaries left behind\n",
                kills, generations, locksLeft, turnsLeft, static_cast<long long>(left.size()));
    for (const QString& name : left)
        EXPECT_TRUE(isStagingFileName(name)) << name.toStdString();

    // An hour later, the next folder lock clears the record folder of them.
    FixedClock later(QDateTime::currentDateTime().addSecs(2 * 3600));
    setAppClock(&later);
    {
        FolderLock lock(folder, GetLocalComputerName());
        EXPECT_TRUE(lock.held());
    }
    setAppClock(nullptr);
    EXPECT_EQ(hiddenFiles(folder), QStringList());
}
