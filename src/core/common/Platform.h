#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

// What the program needs of the operating system, in one place.
namespace platform {

// Host name up to its first ".", at most 15 characters, never empty.
QString computerName();

struct MemoryStatus {
    uint64_t totalPhysBytes = 0;
    uint64_t availPhysBytes = 0;   // what programs can still have without swapping ("MemAvailable")
    int memoryLoadPercent = 0;     // share of physical memory in use
    uint64_t processBytes = 0;     // physical memory this program holds ("VmRSS")
};
// The figures of this system: /proc/meminfo and /proc/self/status (sysinfo(2) when /proc is missing).
MemoryStatus memoryStatus();
// The figures from the texts of /proc/meminfo and /proc/self/status (values in kB).
MemoryStatus memoryStatusFrom(const QByteArray& meminfo, const QByteArray& selfStatus);

// Version of the program from the build ("1.0.0.0").
QString programVersion();

// True when `path` lies on a block device that the kernel marks removable (sysfs "removable").
bool isOnRemovableDrive(const QString& path);

// Folder of the running program, without a trailing "/".
QString programFolder();

} // namespace platform
