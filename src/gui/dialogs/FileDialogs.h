#pragma once
#include <QString>

class QFileDialog;
class QWidget;

// The program's file and folder dialogs. Always Qt's own dialog, never the desktop's (whose texts and
// formats follow the system's locale), with Qt's German texts (installGermanLanguage) and German date
// and size columns: Qt's file model writes those in the system's locale (QLocale::system(): "14 Dec
// 2026 10:30:05" and "227.59 KiB" under C), which the program leaves alone; the dialogs show
// "14.12.2026 10:30" and "227,59 KiB" whatever the system's locale, in columns as wide as what they
// show. Each returns the chosen path, or an empty text when the user cancels. The program opens Qt's
// file dialog nowhere else (the layout check holds every other source to that).

// An existing file, starting in `folder`; `filter` in QFileDialog's form ("Bilder (*.png);;Alle Dateien (*)").
QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& folder, const QString& filter);

// A file to write, proposing `proposedFile` (a path, or a name alone); asks before an existing file is
// replaced.
QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& proposedFile,
                         const QString& filter = QString());

// A folder, starting in `folder`; only folders are shown.
QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder);

// Makes `dialog` Qt's own dialog with the German date and size columns (the three above do it).
void useGermanFileDialog(QFileDialog& dialog);
