#pragma once
#include <memory>

class TfrmGetAStringForm;
class TfrmProgressForm;
class TfrmSaveToForm;
class TfrmWaitForm;

// The shared dialogs of the program and the ports through which logic reaches them. The program
// makes them once, after its main window (in this order: input of one string, progress; the table
// export, which the program never opens, when it is first asked for), and keeps the returned object
// alive until the event loop has ended; its destructor takes the ports back to their silent defaults
// and destroys the windows.
class CommonDialogs {
public:
    CommonDialogs();
    ~CommonDialogs();
    CommonDialogs(const CommonDialogs&) = delete;
    CommonDialogs& operator=(const CommonDialogs&) = delete;

    TfrmGetAStringForm* getAStringForm() const;
    TfrmProgressForm* progressForm() const;
    TfrmSaveToForm* saveToForm() const;
    TfrmWaitForm* waitForm() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Creates the shared dialogs and installs ui::messages(), ui::progress(), ui::stringInput(),
// ui::busy() and ui::waits() (the wait window of the locks). Call after the QApplication and the main window exist.
std::unique_ptr<CommonDialogs> installCommonDialogs();

// The windows of the running program (null before installCommonDialogs or after its end).
TfrmGetAStringForm* frmGetAStringForm();
TfrmProgressForm* frmProgressForm();
TfrmSaveToForm* frmSaveToForm();
