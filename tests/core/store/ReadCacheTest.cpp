#include "support/StoreFixture.h"
#include "core/common/StringGrid.h"
#include "core/store/RecordReaders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Counts how often each record file of a folder is opened, whoever opens it and however (inotify).
class OpenCounter {
public:
    explicit OpenCounter(const QString& folder)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    // The openings of "*.INI" files since the last call, by name.
    std::map<std::string, int> take()
    {
        std::map<std::string, int> opened;
        alignas(inotify_event) char buffer[16384];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                const std::string name = e->len ? std::string(e->name) : std::string();
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".INI") == 0)
                    ++opened[name];
                p += sizeof(inotify_event) + e->len;
            }
        }
        return opened;
    }

private:
    int m_fd = -1;
};

QByteArray record(const char* firma) { return QByteArray("[Data]\r\nFirma=") + firma + "\r\n"; }

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void writeFile(const QString& path, const QByteArray& bytes, int extraFlags = 0)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | extraFlags, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Gives `path` the modification time `mtime` (its change time becomes now, as always).
void setModified(const QString& path, const timespec& mtime)
{
    const timespec times[2] = {mtime, mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

timespec modifiedOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

} // namespace

// A list's full read with what its last full read found (RecordReadCache), on a file system whose times
// are whole seconds. Every change below leaves a record's size alone and gives it a time the last read
// could have seen: only the file's identity, its change time or the moment of the read tell it. The
// first read opens every record once; the next opens only the changed ones and shows each as it is now.
class ReadCacheTest : public StoreFixture {
protected:
    ~ReadCacheTest() override { setRecordStatHook({}); }

    // Runs the table in `dataPath` (a data folder on the disk under test). False when the case of the
    // same second could not be made in one second (the machine was too slow): then nothing is checked.
    bool runTable(const QString& dataPath)
    {
        appState().dataPath = dataPath;
        makeCompanyFolder(dataPath, QStringLiteral("Firma"));
        const QString dir = currentRecordFolder(RecordKind::Invoice);
        QDir().mkpath(dir);
        auto file = [&](const char* name) { return dir + QLatin1String(name); };

        // Records written before the first read, long enough before it to be settled (two seconds).
        for (const char* n : {"1", "2", "3", "4", "5"})
            writeFile(file(n) + ".INI", record((QByteArray("alt") + n).constData()));
        const timespec old5 = modifiedOf(file("5.INI"));
        // The first read comes two whole seconds later, at the start of a second, so that the record of the
        // same second is written, read and written again within that second.
        const qint64 start = (nowMs() / 1000 + 2) * 1000 + 20;
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, start - nowMs())));
        const qint64 second = nowMs() / 1000;
        writeFile(file("7.INI"), record("alt7"));

        OpenCounter opens(dir);
        EXPECT_TRUE(opens.watching());
        RecordReadCache cache;
        StringGrid grid;
        FakeProgress progress;
        QDateTime since;
        QString worker;
        EXPECT_TRUE(ReadRecords(RecordKind::Invoice, dir, grid, computer, since, worker, QString(), 1, &cache));
        EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"1.INI", 1}, {"2.INI", 1}, {"3.INI", 1}, {"4.INI", 1},
                                                             {"5.INI", 1}, {"7.INI", 1}}));

        // Same size, same second: written again in place.
        writeFile(file("7.INI"), record("neu7"), O_TRUNC);
        const bool sameSecond = nowMs() / 1000 == second;
        // A rename over: a new file of the same size and modification time put in place of the record.
        writeFile(file(".3.tmp"), record("neu3"));
        setModified(file(".3.tmp"), modifiedOf(file("3.INI")));
        EXPECT_EQ(::rename(QFile::encodeName(file(".3.tmp")).constData(), QFile::encodeName(file("3.INI")).constData()), 0);
        // A deletion.
        QFile::remove(file("4.INI"));
        // Deleted and made new with the same size and the old record's time (it may get the same inode).
        QFile::remove(file("5.INI"));
        writeFile(file("5.INI"), record("neu5"));
        setModified(file("5.INI"), old5);
        // A record new with an old time.
        writeFile(file("6.INI"), record("neu6"));
        setModified(file("6.INI"), timespec{1577872800, 0});  // 01.01.2020
        if (!sameSecond)
            return false;
        opens.take();  // the changes' own openings

        EXPECT_TRUE(ReadRecords(RecordKind::Invoice, dir, grid, computer, since, worker, QString(), 1, &cache));
        std::map<std::string, std::string> shown;
        for (int r = 1; r < grid.rowCount(); ++r)
            shown[grid.cell(ColInvoiceId, r).toStdString()] = grid.cell(ColInvoiceFirma, r).toStdString();
        EXPECT_EQ(shown, (std::map<std::string, std::string>{{"1", "alt1"}, {"2", "alt2"}, {"3", "neu3"},
                                                             {"5", "neu5"}, {"6", "neu6"}, {"7", "neu7"}}));
        EXPECT_EQ(opens.take(), (std::map<std::string, int>{{"3.INI", 1}, {"5.INI", 1}, {"6.INI", 1}, {"7.INI", 1}}));
        return true;
    }

    // The table, tried again (in a fresh folder) when a slow moment of the machine broke the same second.
    void runTableIn(const QString& base)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const QString dataPath = base + QStringLiteral("data%1/").arg(attempt);
            QDir().mkpath(dataPath);
            if (runTable(dataPath) || HasFailure())
                return;
        }
        ADD_FAILURE() << "the case of the same second did not fit into one second three times";
    }
};

TEST_F(ReadCacheTest, NothingStaleWithTimesRoundedToTheSecond)
{
    // The disk of the test machine, its times cut to whole seconds as the readers see them.
    setRecordStatHook([](struct stat& st) {
        st.st_mtim.tv_nsec = 0;
        st.st_ctim.tv_nsec = 0;
    });
    runTableIn(tmp.path());
}

TEST_F(ReadCacheTest, NothingStaleOnAnExt2DiskWithOneSecondTimes)
{
    // A small ext2 file system with 128-byte inodes, whose times are whole seconds, mounted through a loop
    // device: only where the test may mount (as root, with loop devices and mkfs.ext2).
    const QString image = tmp.file("disk.img"), mountPoint = tmp.file("disk/");
    QDir().mkpath(mountPoint);
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(16 << 20));
    }
    QProcess mkfs;
    mkfs.start(QStringLiteral("mkfs.ext2"), {"-q", "-F", "-I", "128", image});
    if (!mkfs.waitForFinished(30000) || mkfs.exitStatus() != QProcess::NormalExit || mkfs.exitCode() != 0)
        GTEST_SKIP() << "mkfs.ext2 is not there or failed";
    QProcess mount;
    mount.start(QStringLiteral("mount"), {"-o", "loop", image, mountPoint});
    if (!mount.waitForFinished(30000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
        GTEST_SKIP() << "this machine does not let the test mount a disk: "
                     << mount.readAllStandardError().trimmed().toStdString();
    struct Unmount {
        QString at;
        ~Unmount() { ::umount2(QFile::encodeName(at).constData(), MNT_DETACH); }
    } unmount{mountPoint};
    runTableIn(mountPoint);
}
