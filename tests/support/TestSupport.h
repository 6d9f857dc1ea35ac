#pragma once
#include "core/common/Seams.h"
#include "core/common/UiPorts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <vector>

namespace testsupport {

// A temporary folder; path() ends with "/".
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString file(const QString& rel) const { return path() + rel; }
    // Writes `content` (bytes as given) to `rel`, creating folders.
    void write(const QString& rel, const QByteArray& content) const;
    QByteArray read(const QString& rel) const;
    bool exists(const QString& rel) const;

private:
    QTemporaryDir m_dir;
};

// Points XDG_DATA_HOME and HOME at "<folder>xdg" and "<folder>home" while it lives, so a test never
// touches the real per-user folders; the old values come back at the end.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const TempFolder& folder);
    ~ScopedUserFolders();
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

private:
    QByteArray m_oldXdg;
    QByteArray m_oldHome;
};

// Holds the program's clock (appClock()) still at `now` while it lives, so that outputs that carry
// the time of writing (a PDF's dates) come out the same on every run; the system clock comes back
// at the end.
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& now = QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15))) : clock(now)
    {
        setAppClock(&clock);
    }
    ~ScopedClock() { setAppClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

    FixedClock clock;
};

// Limits the size a file may grow to for the rest of the scope (SIGXFSZ ignored, so writes fail
// with EFBIG): a full disk or a share that takes no more writes, also for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long m_oldCur;
};

// The first of the system's own (English) error texts that `text` holds, as strerror gives them for
// the error numbers 1 to 140; empty when it holds none.
QString englishSystemTextIn(const QString& text);

// Records every message and answers questions from a script (default: "Nein").
class ScriptedMessages : public ui::MessagePort {
public:
    ScriptedMessages() { ui::setMessages(this); }
    ~ScriptedMessages() override { ui::setMessages(nullptr); }

    int messageDlg(const QString& msg, ui::MsgKind kind, ui::MsgButtons buttons) override;
    int showMessage(const QString& msg) override;
    int showMessageOnce(const QString& text, bool defaultShow, bool force) override;
    void plainMessage(const QString& text) override;

    std::deque<int> answers;  // results handed out to messageDlg in order; empty: mrNo
    QStringList questions;    // messageDlg texts
    std::vector<ui::MsgButtons> buttons;  // messageDlg button sets, one for each question
    QStringList infos;        // showMessage / showMessageOnce texts
    QStringList plain;        // plainMessage texts
    QStringList all;          // every text in order
};

// Progress that counts and can be cancelled after a number of positions.
class FakeProgress : public ui::ProgressPort {
public:
    FakeProgress() { ui::setProgress(this); }
    ~FakeProgress() override { ui::setProgress(nullptr); }
    void start(const QString& text, int max, bool enableCancel, bool reverse) override;
    void setMax(int value) override { max = value; }
    void setPosition(int p) override;
    void stepDummy() override { ++dummySteps; }
    bool isActive() const override { return active; }
    void close() override { active = false; ++closes; }

    QString text;
    int max = 0;
    int lastPosition = -1;
    int positions = 0;
    int dummySteps = 0;
    int starts = 0;
    int closes = 0;
    bool active = false;
    int cancelAfterPositions = -1;  // >= 0: becomes inactive after that many setPosition calls
};

// Answers string input from a script; records the captions.
class ScriptedInput : public ui::StringInputPort {
public:
    ScriptedInput() { ui::setStringInput(this); }
    ~ScriptedInput() override { ui::setStringInput(nullptr); }
    bool execute(const QString& caption, const QString& label, const QString& defaultText, int maxLength,
                 const QString& allowedChars, bool masked, QString& entered) override;

    struct Answer {
        bool ok;
        QString text;
    };
    std::deque<Answer> answers;  // empty: cancelled
    QStringList captions;
    QStringList labels;
    QStringList defaults;
    QStringList allowed;  // the allowed characters of each call
};

} // namespace testsupport
