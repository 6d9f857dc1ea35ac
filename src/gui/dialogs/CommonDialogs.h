#pragma once
#include <memory>

class TfrmGetAStringForm;
class TfrmProgressForm;
class TfrmSaveToForm;

// The shared dialogs of the program and the ports through which logic reaches them. The program
// makes them once, after its main window (in this order: input of one string, progress, table
// export), and keeps the returned object alive until the event loop has ended; its destructor
// takes the ports back to their silent defaults and destroys the windows.
class CommonDialogs {
public:
    CommonDialogs();
    ~CommonDialogs();
    CommonDialogs(const CommonDialogs&) = delete;
    CommonDialogs& operator=(const CommonDialogs&) = delete;

    TfrmGetAStringForm* getAStringForm() const;
    TfrmProgressForm* progressForm() const;
    TfrmSaveToForm* saveToForm() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Creates the shared dialogs and installs ui::messages(), ui::progress(), ui::stringInput() and
// ui::busy(). Call after the QApplication and the main window exist.
std::unique_ptr<CommonDialogs> installCommonDialogs();

// Qt's own texts (the edits' right-click menu, the file, folder and print dialogs) in German,
// whatever the process locale: loads Qt's German translations. False when they are not installed.
bool installQtTranslations();

// The program speaks German whatever the system's locale: the default locale becomes German
// (Germany), so calendars and Qt's own controls name months and days in German, and Qt's German
// translations are loaded (installQtTranslations). Call once after the QApplication exists and
// before the first window is made: a widget takes the default locale when it is made. The program's
// own number and date texts never go through QLocale (core/common/Formats), so none of them changes.
// False when Qt's translations are not installed (the locale is German all the same).
bool installGermanLanguage();

// The windows of the running program (null before installCommonDialogs or after its end).
TfrmGetAStringForm* frmGetAStringForm();
TfrmProgressForm* frmProgressForm();
TfrmSaveToForm* frmSaveToForm();
