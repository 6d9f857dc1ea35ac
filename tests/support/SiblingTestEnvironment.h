#pragma once
#include "core/siblings/SiblingPrograms.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <map>

namespace testsupport {

// Sets environment variables for the scope (the sibling programs inherit them); the old values
// come back at the end.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv()
    {
        for (const auto& [name, old] : m_old) {
            if (old.second)
                qputenv(name.constData(), old.first);
            else
                qunsetenv(name.constData());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const QString& value)
    {
        if (!m_old.count(name))
            m_old[name] = {qgetenv(name), qEnvironmentVariableIsSet(name)};
        qputenv(name, value.toUtf8());
    }
    void unset(const char* name)
    {
        if (!m_old.count(name))
            m_old[name] = {qgetenv(name), qEnvironmentVariableIsSet(name)};
        qunsetenv(name);
    }

private:
    std::map<QByteArray, std::pair<QByteArray, bool>> m_old;
};

// Starts the real sibling programs of this build (the main program's folder) for the scope, with
// the mail program's outbox and argument log and the measuring program's call log in a temporary
// folder.
class SiblingEnvironment {
public:
    explicit SiblingEnvironment(const TempFolder& tmp) : m_tmp(tmp)
    {
        siblings::setSiblingFolder(QStringLiteral(ZOLMAR_SIBLING_DIR));
        env.set("VELTMAIL_OUTBOX", outbox());
        env.set("VELTMAIL_ARGUMENT_LOG", tmp.file(QStringLiteral("veltmail-argument.bin")));
        env.set("ZOLMAR_MEASURING_LOG", tmp.file(QStringLiteral("measuring-calls.log")));
        env.unset("ZOLMAR_MEASURING_SCRIPT");
    }
    ~SiblingEnvironment() { siblings::setSiblingFolder(QString()); }

    QString outbox() const { return m_tmp.file(QStringLiteral("outbox")); }
    // The messages in the outbox, oldest name first.
    QStringList messages() const
    {
        QStringList files = QDir(outbox()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        for (QString& f : files)
            f = outbox() + QLatin1Char('/') + f;
        return files;
    }
    // The last argument the mail program received, as its bytes; empty when it never ran.
    QByteArray lastMailArgument() const { return m_tmp.read(QStringLiteral("veltmail-argument.bin")); }
    // The measuring program's calls, one line each, arguments separated by tabs.
    QStringList measuringCalls() const
    {
        const QString t = QString::fromUtf8(m_tmp.read(QStringLiteral("measuring-calls.log")));
        return t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Makes the measuring program run without a window: "Action", "Lines", "Line1", ... of [Run].
    void measuringScript(const QString& runSection)
    {
        m_tmp.write(QStringLiteral("measuring-script.ini"), ("[Run]\r\n" + runSection).toUtf8());
        env.set("ZOLMAR_MEASURING_SCRIPT", m_tmp.file(QStringLiteral("measuring-script.ini")));
    }

    ScopedEnv env;

private:
    const TempFolder& m_tmp;
};

// A message file parsed by Python's standard MIME parser: "to", "from", "subject" (decoded),
// "unsent", "body" (decoded text), "attachmentName", "attachmentBase64", "contentType". An empty
// object when no Python 3 is at hand.
inline QJsonObject parseMessageWithPython(const QString& file)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    static const char* script = R"PY(
import sys, json, base64, email
from email import policy
from email.header import decode_header, make_header
raw = open(sys.argv[1], 'rb').read()
m = email.message_from_bytes(raw, policy=policy.default)
out = {'to': str(m['To']), 'from': str(m['From']), 'subject': str(m['Subject']),
       'unsent': str(m['X-Unsent']), 'contentType': m.get_content_type(),
       'defects': len(m.defects), 'date': str(m['Date']), 'messageId': str(m['Message-ID'])}
body = m.get_body(preferencelist=('plain',))
out['body'] = body.get_content() if body is not None else None
for part in m.iter_attachments():
    out['attachmentName'] = part.get_filename()
    out['attachmentType'] = part.get_content_type()
    out['attachmentBase64'] = base64.b64encode(part.get_payload(decode=True)).decode()
long_lines = [l for l in raw.split(b'\r\n') if len(l) > 998]
out['longLines'] = len(long_lines)
out['bareLf'] = raw.replace(b'\r\n', b'').count(b'\n')
print(json.dumps(out))
)PY";
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), file});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace testsupport
