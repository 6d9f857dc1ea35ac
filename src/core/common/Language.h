#pragma once

// The language of the program and of its sibling measuring program: German, whatever the system's
// locale. Only QtCore is needed (translators and the default locale), so every program of ours can
// use it.

// Qt's own texts (the edits' right-click menu, the file, folder and print dialogs) in German,
// whatever the process locale: loads Qt's German translations (Debian's qt6-translations-l10n).
// False when they are not installed.
bool installQtTranslations();

// The program speaks German whatever the system's locale: the default locale becomes German
// (Germany), so calendars and Qt's own controls name months and days in German, and Qt's German
// translations are loaded (installQtTranslations). Call once after the QApplication exists and
// before the first window is made: a widget takes the default locale when it is made. The program's
// own number and date texts never go through QLocale (core/common/Formats), so none of them changes,
// and neither does the process's C locale nor QLocale::system(): Qt's file model formats its sizes and
// dates with the latter, which the program's file dialogs (gui/dialogs/FileDialogs.h) make German.
// False when Qt's translations are not installed (the locale is German all the same).
bool installGermanLanguage();
