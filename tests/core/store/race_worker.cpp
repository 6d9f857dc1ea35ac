// A worker of the lock race test: takes one record lock again and again and, while holding it, counts
// up a shared counter and adds one invoice record. Several of these run at once on one folder.
// Usage: store_race_worker <folder> <tag> <iterations>
// Exit codes: 0 done, 2 usage, 3 two holders at once, 4 gave up waiting, 5 error.

#include "core/common/Error.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/store/Locks.h"
#include "core/store/RecordIds.h"
#include "core/store/RecordWriters.h"

#include "WorkerSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString tag = QString::fromLocal8Bit(argv[2]);
    const int iterations = atoi(argv[3]);
    ShortSleeper sleeper(500);
    setAppSleeper(&sleeper);
    const QString computer = GetLocalComputerName();
    try {
        for (int k = 0; k < iterations; ++k) {
            QDateTime since;
            QString worker;
            int attempts = 0;
            while (!LockRecordFile(folder, computer, QStringLiteral("shared"), since, worker)) {
                if (++attempts > 100000)
                    return 4;
                QThread::usleep(200);
            }
            // Inside: nobody else may be here.
            QFile inside(folder + QStringLiteral("inside.mark"));
            if (!inside.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                std::fprintf(stderr, "%s: two holders at once\n", argv[2]);
                return 3;
            }
            inside.close();
            // A read-modify-write that loses counts when two run at once.
            QFile counter(folder + QStringLiteral("counter.txt"));
            int value = 0;
            if (counter.open(QIODevice::ReadOnly)) {
                value = counter.readAll().toInt();
                counter.close();
            }
            QThread::usleep(300);
            if (!counter.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 5;
            counter.write(QByteArray::number(value + 1));
            counter.close();
            // A new record under a free id.
            StringGrid none(1, 2);
            const QString id = GetNextRecordId(none, 0, folder);
            while (!CreateInvoiceRecord(id, folder, computer, tag, QString::number(k), QStringLiteral("F"), "", "", "",
                                        "", "", "", "", "", "", since, worker))
                QThread::usleep(200);
            QFile::remove(folder + QStringLiteral("inside.mark"));
            attempts = 0;
            while (!UnlockRecordFile(folder, computer, QStringLiteral("shared"), since, worker)) {
                if (++attempts > 100000)
                    return 4;
                QThread::usleep(200);
            }
        }
    } catch (const ZError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 5;
    }
    return 0;
}
