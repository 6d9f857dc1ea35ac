// The worker of the crash test: writes records, settings and lock files without end, generation after
// generation, until it is killed. Prints "ready" once it starts writing.
// Usage: store_crash_worker <data folder> <first generation>

#include "CrashContent.h"
#include "core/common/AppState.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

#include "WorkerSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    ShortSleeper sleeper(200);
    setAppSleeper(&sleeper);
    const QString folder = currentRecordFolder(RecordKind::Article);
    const QString sys = appState().dataPath + QStringLiteral("SysData/");
    const QString computer = GetLocalComputerName();
    // The parent can wait for this line: it is flushed at once, before the first write, so a
    // pipe's buffering cannot hold it back.
    std::printf("ready\n");
    std::fflush(stdout);
    // The generation counts up from the second argument without end; the loop stops only when the
    // process is killed or an exception returns 5.
    for (qint64 g = atoll(argv[2]);; ++g) {
        try {
            const QString n = QString::number(g);
            QDateTime since;
            QString worker;
            // The id alternates between two records, 1 + g % 2: generation 5 writes "2",
            // generation 6 writes "1". Each value is derived from the generation.
            WriteArticleRecord(QStringLiteral("Artikel ") + n, n, QStringLiteral("19"), n + QStringLiteral(",19"),
                               crash::remark(g), n, QString::number(1 + g % 2), folder, computer, since, worker);
            {
                IniFile steps(sys + QStringLiteral("steps.INI"));
                // Three separate writes, each setting its key to the same generation.
                for (const char* key : {"A", "B", "C"})
                    steps.writeString(QStringLiteral("S"), QString::fromLatin1(key), n);
            }
            {
                // In cached mode the keys written below reach the file only through updateFile at
                // the end of the block.
                IniFile settings(sys + QStringLiteral("CommonSettings.INI"), IniFile::Mode::Cached);
                for (int k = 0; k < crash::SettingsKeys; ++k)
                    settings.writeString(QStringLiteral("Common"), QStringLiteral("K%1").arg(k),
                                         n + QLatin1Char('-') + QString::number(k));
                settings.updateFile();
            }
            // The lock is given back only when it was taken.
            if (LockRecordFile(folder, computer, QStringLiteral("L1"), since, worker))
                UnlockRecordFile(folder, computer, QStringLiteral("L1"), since, worker);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 5;
        }
    }
}
