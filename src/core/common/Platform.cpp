/*
 * Answers what the program asks of Linux: a short host name, memory figures from /proc texts (or
 * sysinfo), the build version, whether a path lies on a removable block device, and the program's
 * folder. memoryStatusFrom only parses texts, so it can be given any texts; memoryStatus reads the
 * two /proc files and hands them to it.
 */
#include "core/common/Platform.h"
#include "Version.h"

#include <QCoreApplication>
#include <algorithm>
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
    // The cut applies after the dot, so "workstation.lan" gives "workstation", and a longer name
    // keeps only its first 15 characters.
    n = n.left(15);
    if (n.isEmpty())
        n = QStringLiteral("LOCALHOST");
    return n;
}

namespace {

// The kB value of `key` ("MemTotal:") in a /proc text, 0 when it is missing.
uint64_t procKiloBytes(const QByteArray& text, const QByteArray& key)
{
    for (const QByteArray& l : text.split('\n')) {
        // Squeezes "MemTotal:      16318 kB" to "MemTotal: 16318 kB", so the parts are the key,
        // the number and "kB".
        const QList<QByteArray> parts = l.simplified().split(' ');
        if (parts.size() >= 2 && parts[0] == key)
            return parts[1].toULongLong();
    }
    return 0;
}

QByteArray readProcFile(const char* name)
{
    QFile f(QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

MemoryStatus memoryStatusFrom(const QByteArray& meminfo, const QByteArray& selfStatus)
{
    MemoryStatus m;
    uint64_t totalKb = procKiloBytes(meminfo, "MemTotal:");
    uint64_t availKb = procKiloBytes(meminfo, "MemAvailable:");
    if (totalKb == 0) {
        struct sysinfo si {};
        if (sysinfo(&si) == 0) {
            // sysinfo counts in units of mem_unit bytes; free plus buffer memory is taken as what
            // is available.
            totalKb = uint64_t(si.totalram) * si.mem_unit / 1024;
            availKb = uint64_t(si.freeram + si.bufferram) * si.mem_unit / 1024;
        }
    }
    // Keeps the load from wrapping around in the unsigned subtraction below when a text gives more
    // available than total.
    availKb = std::min(availKb, totalKb);
    m.totalPhysBytes = totalKb * 1024;
    m.availPhysBytes = availKb * 1024;
    if (totalKb > 0)
        m.memoryLoadPercent = int((totalKb - availKb) * 100 / totalKb);
    m.processBytes = std::min(procKiloBytes(selfStatus, "VmRSS:"), totalKb) * 1024;
    return m;
}

MemoryStatus memoryStatus()
{
    return memoryStatusFrom(readProcFile("/proc/meminfo"), readProcFile("/proc/self/status"));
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
    // Tries the device's own folder, then its parent, which is the disk when the device is a
    // partition.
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
    // The loop stops at one character, so a folder of "/" stays "/".
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

} // namespace platform
