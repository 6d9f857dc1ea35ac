#include "measuring/MeasuringProgram.h"
#include "core/common/Error.h"
#include "core/common/Language.h"
#include "measuring/MeasuringWindow.h"

#include <QFile>
#include <QMessageBox>
#include <QTimer>

namespace measuring {

int storeMeasurement(const QString& folder, const QString& id, const std::vector<Line>& lines)
{
    saveLines(folder + id + QLatin1Char('/'), lines);
    if (!writeRemark(folder, id, summaryText(lines)))
        return ExitFileError;
    return ExitOk;
}

int runMeasuringWindow(const QString& folder, const QString& id)
{
    installGermanLanguage();  // before the window: its edits' menus and the messages' buttons speak German
    QString problem;
    MeasuringWindow w(orderNumberOf(folder, id), customerOf(folder, id),
                      loadLines(folder + id + QLatin1Char('/'), &problem));
    if (!problem.isEmpty())
        QTimer::singleShot(0, &w, [&w, problem] { QMessageBox::warning(&w, QStringLiteral("Aufmaß"), problem); });
    const QByteArray grab = qgetenv("ZOLMAR_MEASURING_GRAB");
    if (!grab.isEmpty()) {
        // A picture of the window for the documentation; nothing is stored.
        w.show();
        QTimer::singleShot(200, &w, [&] {
            w.grab().save(QFile::decodeName(grab));
            w.reject();
        });
    }
    for (;;) {
        if (w.exec() != QDialog::Accepted)
            return ExitCancel;
        try {
            if (storeMeasurement(folder, id, w.lines()) == ExitOk)
                return ExitOk;
            QMessageBox::warning(&w, QStringLiteral("Aufmaß"),
                                 QStringLiteral("Der Aufmaß-Ordner ist gerade von einem anderen Arbeitsplatz "
                                                "gesperrt. Bitte versuchen Sie es gleich noch einmal."));
        } catch (const std::exception& e) {
            QMessageBox::critical(&w, QStringLiteral("Aufmaß"), errorText(e));
        }
    }
}

} // namespace measuring
