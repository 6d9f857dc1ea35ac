/*
 * Provides the test helpers: a temporary folder that deletes itself and does file I/O by relative
 * path; scoped guards that redirect the user-folder variables or cap file size and restore the old
 * values on destruction; a search for system error texts; and scripted UI ports. The scripted
 * ports record each call in per-kind lists and in the shared `all` list, in call order. They hand
 * out queued answers front first.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace testsupport {

TempFolder::TempFolder() { m_dir.setAutoRemove(true); }

void TempFolder::write(const QString& rel, const QByteArray& content) const
{
    const QString f = file(rel);
    // Creates the parent folders first, so "a/b/c.txt" works in an empty folder; if the open
    // fails, nothing is written and no error is reported.
    QDir().mkpath(QFileInfo(f).path());
    QFile out(f);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(content);
}

QByteArray TempFolder::read(const QString& rel) const
{
    QFile in(file(rel));
    // A missing or unreadable file yields an empty array, the same as an empty file.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool TempFolder::exists(const QString& rel) const { return QFileInfo::exists(file(rel)); }

ScopedUserFolders::ScopedUserFolders(const TempFolder& folder)
    : m_oldXdg(qgetenv("XDG_DATA_HOME")), m_oldHome(qgetenv("HOME"))
{
    qputenv("XDG_DATA_HOME", (folder.path() + "xdg").toUtf8());
    qputenv("HOME", (folder.path() + "home").toUtf8());
}

ScopedUserFolders::~ScopedUserFolders()
{
    qputenv("XDG_DATA_HOME", m_oldXdg);
    qputenv("HOME", m_oldHome);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit l{};
    getrlimit(RLIMIT_FSIZE, &l);
    m_oldCur = l.rlim_cur;
    // Only the soft limit changes; the hard limit stays, and the destructor restores just
    // rlim_cur.
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit l{};
    getrlimit(RLIMIT_FSIZE, &l);
    l.rlim_cur = m_oldCur;
    setrlimit(RLIMIT_FSIZE, &l);
}

QString englishSystemTextIn(const QString& text)
{
    // Numbers are tried in ascending order and the first text found, ignoring case, is returned.
    for (int e = 1; e <= 140; ++e) {
        const QString english = QString::fromLocal8Bit(std::strerror(e));
        if (text.contains(english, Qt::CaseInsensitive))
            return english;
    }
    return QString();
}

int ScriptedMessages::messageDlg(const QString& msg, ui::MsgKind, ui::MsgButtons set)
{
    questions << msg;
    buttons.push_back(set);
    all << msg;
    // The question is recorded before this check, so an unscripted question still shows up in
    // questions and buttons.
    if (answers.empty())
        return ui::mrNo;
    const int a = answers.front();
    answers.pop_front();
    return a;
}

int ScriptedMessages::showMessage(const QString& msg)
{
    infos << msg;
    all << msg;
    return ui::mrOk;
}

int ScriptedMessages::showMessageOnce(const QString& text, bool, bool)
{
    infos << text;
    all << text;
    return ui::mrOk;
}

void ScriptedMessages::plainMessage(const QString& text)
{
    plain << text;
    all << text;
}

void FakeProgress::start(const QString& t, int m, bool, bool)
{
    text = t;
    max = m;
    active = true;
    ++starts;
}

void FakeProgress::setPosition(int p)
{
    lastPosition = p;
    ++positions;
    // With cancelAfterPositions 3, the third call makes isActive() false; start() reactivates but
    // does not reset positions, so the next call deactivates again.
    if (cancelAfterPositions >= 0 && positions >= cancelAfterPositions)
        active = false;
}

bool ScriptedInput::execute(const QString& caption, const QString& label, const QString& defaultText, int,
                            const QString& allowedChars, bool, QString& entered)
{
    captions << caption;
    allowed << allowedChars;
    labels << label;
    defaults << defaultText;
    if (answers.empty())
        return false;
    const Answer a = answers.front();
    answers.pop_front();
    // A cancelled answer leaves entered unchanged.
    if (a.ok)
        entered = a.text;
    return a.ok;
}

} // namespace testsupport
