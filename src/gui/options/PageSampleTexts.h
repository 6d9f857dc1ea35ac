#pragma once
#include <QString>

// The words on the built-in page pictures (drawn by tools/make_page_pictures, kept in
// src/gui/options/pictures/): the pictures are samples of a made-up firm, and they say how to load
// one's own letterhead instead. The captions they name are the program's own; each picture also
// carries the words as its PNG description, so that a test can tell that the pictures were drawn
// with them.
namespace pagesamples {

inline const QString kStartArgument = QStringLiteral("DEBUG");            // the load buttons show only then
inline const QString kSettingsTab = QStringLiteral("Einstellungen");      // tab of the main window
inline const QString kCompanyButton = QStringLiteral("Firmeneinstellungen ...");  // opens "Optionen"
inline const QString kLoadButton = QStringLiteral("Grafik laden");        // below each page picture

// The two lines at the top of every page.
inline QString headLine()
{
    return QStringLiteral("MUSTER-BRIEFKOPF – bitte durch den eigenen ersetzen:");
}
inline QString wayLine()
{
    return QStringLiteral("Programm mit dem Argument „%1“ starten, dann „%2“ → „%3“ → „%4“.")
        .arg(kStartArgument, kSettingsTab, kCompanyButton, kLoadButton);
}
// The sample bank block's note (two lines) on the last page of an invoice.
inline QString bankLine1()
{
    return QStringLiteral("Keine echte Bankverbindung: bitte durch die eigene");
}
inline QString bankLine2()
{
    return QStringLiteral("ersetzen (eigenen Briefkopf laden, wie oben beschrieben).");
}
// The PNG description of every sample picture.
inline QString description()
{
    return headLine() + QLatin1Char(' ') + wayLine();
}

}  // namespace pagesamples
