// Zolmar64Measuring: the measuring program beside Zolmar64.
//
//   Zolmar64Measuring DOMEASURING <measurement folder> <local company folder> <id>
//
// Shows the window "Aufmaß <number>" with the lines of the measurement (Bezeichnung, Länge,
// Breite, Höhe, Anzahl and the computed quantity), kept in the measurement's data folder
// (<measurement folder><id>/). OK stores the lines, writes their summary into the record's
// "Remark" under the folder lock and ends with 0; Cancel ends with 1. It writes no other key of
// the record and never touches the record lock, which the calling program holds.
//
// Without a window: $ZOLMAR_MEASURING_SCRIPT names an INI file with section [Run]:
// "Action" = OK, Cancel or Kill; "Lines" = count and "Line<n>" = Bezeichnung|Länge|Breite|Höhe|Anzahl;
// "DeleteRecord" = 1 deletes the record file; "ExitCode" replaces the exit code of OK.
// $ZOLMAR_MEASURING_LOG names a file to which every call appends its arguments (tab-separated).
//
// Exit codes: 0 OK, 1 cancelled, 2 bad arguments, 3 record file missing, 4 lock or file error.
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/siblings/SiblingPrograms.h"
#include "measuring/MeasuringData.h"
#include "measuring/MeasuringProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdio>

using namespace measuring;

namespace {

void logCall(const QStringList& args)
{
    const QByteArray log = qgetenv("ZOLMAR_MEASURING_LOG");
    if (log.isEmpty())
        return;
    QFile f(QFile::decodeName(log));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(args.join(QLatin1Char('\t')).toUtf8() + "\n");
}

int fail(int code, const QString& text)
{
    std::fprintf(stderr, "Zolmar64Measuring: %s\n", text.toUtf8().constData());
    return code;
}

int runScript(const QString& scriptFile, const QString& folder, const QString& id)
{
    const IniFile script(scriptFile);
    const QString run = QStringLiteral("Run");
    const QString action = script.readString(run, QStringLiteral("Action"), QStringLiteral("OK"));
    if (script.readBool(run, QStringLiteral("DeleteRecord"), false))
        QFile::remove(folder + id + QStringLiteral(".INI"));
    if (action.compare(QStringLiteral("Kill"), Qt::CaseInsensitive) == 0)
        std::raise(SIGKILL);
    if (action.compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0)
        return ExitCancel;
    const std::vector<measuring::Line> read = measuring::loadLines(folder + id + QLatin1Char('/'));
    std::vector<measuring::Line> lines;
    const int n = script.readInteger(run, QStringLiteral("Lines"), 0);
    for (int i = 1; i <= n; ++i) {
        const QStringList f = script.readString(run, QStringLiteral("Line%1").arg(i), QString()).split(QLatin1Char('|'));
        lines.push_back({f.value(0), f.value(1), f.value(2), f.value(3), f.value(4)});
    }
    const int code = storeMeasurement(folder, id, lines, read);
    if (code != ExitOk)
        return code;
    return script.readInteger(run, QStringLiteral("ExitCode"), ExitOk);
}

} // namespace

int main(int argc, char** argv)
{
    const QStringList args = [&] {
        QStringList a;
        for (int i = 1; i < argc; ++i)
            a << QString::fromUtf8(argv[i]);
        return a;
    }();
    logCall(args);
    if (args.size() != 4 || args[0] != siblings::MeasuringCommand)
        return fail(ExitBadArguments, QStringLiteral("Aufruf: DOMEASURING <Aufmaßordner> <lokaler Ordner> <Nummer>"));
    const QString folder = args[1];
    const QString id = args[3];
    if (!siblings::isDigitsOnly(id) || !folder.endsWith(QLatin1Char('/')) || !QDir::isAbsolutePath(folder))
        return fail(ExitBadArguments, QStringLiteral("ungültiger Ordner oder ungültige Nummer"));
    if (!QFileInfo(folder + id + QStringLiteral(".INI")).isFile())
        return fail(ExitNoRecord, QStringLiteral("die Aufmaß-Datei %1%2.INI fehlt").arg(folder, id));

    try {
        adoptRecordLock(folder, id);
        const QByteArray script = qgetenv("ZOLMAR_MEASURING_SCRIPT");
        if (!script.isEmpty()) {
            QCoreApplication app(argc, argv);
            return runScript(QFile::decodeName(script), folder, id);
        }

        QApplication app(argc, argv);
        return runMeasuringWindow(folder, id);
    } catch (const std::exception& e) {
        return fail(ExitFileError, errorText(e));
    }
}
