#pragma once
#include "core/common/Error.h"

#include <QString>
#include <exception>
#include <cstdint>

// Small interfaces through which logic asks, informs and reports progress. The program plugs in
// its own dialogs; logic tests plug in scripted fakes that record the exact texts.
namespace ui {

// Message kinds of the program's message dialog.
enum MsgKind : uint8_t { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button set bits.
using MsgButtons = uint16_t;
constexpr MsgButtons mbYes = 1u << 0;
constexpr MsgButtons mbNo = 1u << 1;
constexpr MsgButtons mbOK = 1u << 2;
constexpr MsgButtons mbCancel = 1u << 3;
constexpr MsgButtons mbAbort = 1u << 4;
constexpr MsgButtons mbRetry = 1u << 5;
constexpr MsgButtons mbIgnore = 1u << 6;
constexpr MsgButtons mbAll = 1u << 7;
constexpr MsgButtons mbHelp = 1u << 10;
// Not a button: "Nein" is the default button (Return answers "Nein"), for a question whose "Ja" drops work.
constexpr MsgButtons mbDefaultNo = 1u << 11;

// Modal results.
constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
              mrAll = 8;

class MessagePort {
public:
    virtual ~MessagePort() = default;
    // The program's message dialog with a kind and a button set; returns the modal result.
    virtual int messageDlg(const QString& msg, MsgKind kind, MsgButtons buttons) = 0;
    // Information with OK ("Information").
    virtual int showMessage(const QString& msg) = 0;
    // Information with the "show again" check box; shown while switched on, or always when forced.
    virtual int showMessageOnce(const QString& text, bool defaultShow, bool force) = 0;
    // The platform's plain message box with one OK button (errors caught at a routine's boundary).
    virtual void plainMessage(const QString& text) = 0;

    // A yes/no question in the program's own dialog: true only for "Ja".
    bool ask(const QString& question) { return messageDlg(question, mtConfirmation, mbYes | mbNo) == mrYes; }
    // The same with "Nein" as the default button: for a question whose "Ja" drops work.
    bool askDefaultNo(const QString& question)
    {
        return messageDlg(question, mtConfirmation, mbYes | mbNo | mbDefaultNo) == mrYes;
    }
};

class ProgressPort {
public:
    virtual ~ProgressPort() = default;
    virtual void start(const QString& text, int max, bool enableCancel, bool reverse = false) = 0;
    virtual void setMax(int value) = 0;
    virtual void setPosition(int position) = 0;
    virtual void stepDummy() = 0;
    virtual bool isActive() const = 0;
    virtual void close() = 0;
};

class StringInputPort {
public:
    virtual ~StringInputPort() = default;
    // Asks for one text; false when cancelled. Only characters of `allowedChars` can be entered
    // (callers always pass a set: an empty set removes every character).
    virtual bool execute(const QString& caption, const QString& label, const QString& defaultText, int maxLength,
                         const QString& allowedChars, bool masked, QString& entered) = 0;
};

// The hour-glass cursor and "let the window repaint" during long work on the GUI thread.
class BusyPort {
public:
    virtual ~BusyPort() = default;
    virtual void setBusy(bool on) = 0;
    virtual void processEvents() = 0;
};

// Program-wide instances; a silent default is in place until the program or a test sets its own.
MessagePort& messages();
ProgressPort& progress();
StringInputPort& stringInput();
BusyPort& busy();
void setMessages(MessagePort* p);
void setProgress(ProgressPort* p);
void setStringInput(StringInputPort* p);
void setBusy(BusyPort* p);

// Runs a handler's work at the boundary of the event loop, which no exception may cross: an error
// is shown in a plain message box and goes no further.
template <typename F>
void guarded(F&& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        messages().plainMessage(errorText(e));
    }
}

// RAII: the hour-glass while a piece of work runs, given back however the work ends.
class BusyCursor {
public:
    BusyCursor() { busy().setBusy(true); }
    ~BusyCursor() { busy().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// RAII: closes the progress window however the work ends.
class ProgressGuard {
public:
    ProgressGuard() = default;
    ~ProgressGuard() { progress().close(); }
    ProgressGuard(const ProgressGuard&) = delete;
    ProgressGuard& operator=(const ProgressGuard&) = delete;
};

} // namespace ui
