#pragma once
// What the crash test's worker writes in its generation g, byte for byte as the store writes it.
#include <QByteArray>
#include <QString>

namespace crash {

inline QString remark(qint64 g)
{
    // Long enough (about 24 KB) that a kill often lands in the middle of writing the record.
    return QStringLiteral("Generation %1 ").arg(g).repeated(1500);
}

inline QByteArray article(qint64 g)
{
    const QByteArray n = QByteArray::number(g);
    return "[Data]\r\nName=Artikel " + n + "\r\nNetto=" + n + "\r\nUST=19\r\nBrutto=" + n + ",19\r\nRemark="
           + remark(g).toUtf8() + "\r\nLastChanged=" + n + "\r\n";
}

constexpr int SettingsKeys = 300;

inline QByteArray settings(qint64 g)
{
    QByteArray t = "[Common]\r\n";
    for (int k = 0; k < SettingsKeys; ++k)
        t += "K" + QByteArray::number(k) + "=" + QByteArray::number(g) + "-" + QByteArray::number(k) + "\r\n";
    return t;
}

// The file written key by key in immediate mode: A, then B, then C of generation g.
inline QByteArray steps(qint64 a, qint64 b, qint64 c)
{
    return "[S]\r\nA=" + QByteArray::number(a) + "\r\nB=" + QByteArray::number(b) + "\r\nC=" + QByteArray::number(c)
           + "\r\n";
}

} // namespace crash
