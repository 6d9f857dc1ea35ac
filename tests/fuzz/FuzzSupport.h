#pragma once
// Shared by the fuzz targets: a scratch folder of this process and a check that aborts (libFuzzer then
// keeps the input as a crash).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz {

// A folder of this process below $TMPDIR (or /tmp), made on first use and ending with "/".
inline const QString& scratch()
{
    static const QString path = [] {
        const QByteArray base = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
        const QString p = QString::fromLocal8Bit(base) + QStringLiteral("/zolmar-fuzz-%1/").arg(::getpid());
        QDir().mkpath(p);
        return p;
    }();
    return path;
}

inline void writeFile(const QString& path, const char* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, qint64(size)) != qint64(size))
        std::abort();
}

#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

} // namespace fuzz
