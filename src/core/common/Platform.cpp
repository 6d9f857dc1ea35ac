#include "core/common/Platform.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>

namespace platform {

QString computerName()
{
    QString n = QSysInfo::machineHostName();
    const int dot = n.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        n = n.left(dot);
    n = n.left(15);
    if (n.isEmpty())
        n = QStringLiteral("LOCALHOST");
    return n;
}

MemoryStatus memoryStatus()
{
    MemoryStatus m;
    QFile f(QStringLiteral("/proc/meminfo"));
    uint64_t totalKb = 0, availKb = 0;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = f.readAll().split('\n');
        for (const QByteArray& l : lines) {
            const QList<QByteArray> parts = l.simplified().split(' ');
            if (parts.size() < 2)
                continue;
            if (parts[0] == "MemTotal:")
                totalKb = parts[1].toULongLong();
            else if (parts[0] == "MemAvailable:")
                availKb = parts[1].toULongLong();
        }
    }
    if (totalKb == 0) {
        struct sysinfo si {};
        if (sysinfo(&si) == 0) {
            totalKb = uint64_t(si.totalram) * si.mem_unit / 1024;
            availKb = uint64_t(si.freeram) * si.mem_unit / 1024;
        }
    }
    m.totalPhysBytes = totalKb * 1024;
    m.availPhysBytes = availKb * 1024;
    if (totalKb > 0)
        m.memoryLoadPercent = int((totalKb - std::min(availKb, totalKb)) * 100 / totalKb);
    return m;
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(ZOLMAR_VERSION_MAJOR)
        .arg(ZOLMAR_VERSION_MINOR)
        .arg(ZOLMAR_VERSION_PATCH)
        .arg(ZOLMAR_VERSION_BUILD);
}

bool isOnRemovableDrive(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    const unsigned maj = major(st.st_dev), min = minor(st.st_dev);
    // /sys/dev/block/MAJ:MIN points at the partition or the disk; "removable" sits on the disk.
    QString dev = QFileInfo(QStringLiteral("/sys/dev/block/%1:%2").arg(maj).arg(min)).canonicalFilePath();
    for (int i = 0; i < 2 && !dev.isEmpty(); ++i) {
        QFile f(dev + QStringLiteral("/removable"));
        if (f.open(QIODevice::ReadOnly))
            return f.readAll().trimmed() == "1";
        dev = QFileInfo(dev).path();
    }
    return false;
}

QString programFolder()
{
    QString d = QCoreApplication::applicationDirPath();
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

} // namespace platform
