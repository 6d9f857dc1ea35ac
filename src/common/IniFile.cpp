/*
 * Keeps an INI file in memory line by line, so that writing it back keeps comments, blank lines,
 * spacing and the order of everything not changed. Section 0 holds the lines before the first
 * header. Each section keeps its raw header text, its lines and an index from lower-cased key to
 * the first line with that key. m_sectionIndex maps lower-cased section names to the first section
 * of that name, so duplicates stay in the file but only the first is read or written. Every change
 * goes through changed(), which marks the object dirty and, in Immediate mode, rewrites the file
 * at once; otherwise updateFile() or the destructor writes it.
 */
#include "common/IniFile.h"
#include "common/Error.h"
#include "common/Formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// Section names and keys are matched trimmed and without regard to letter case; every lookup and
// every index key goes through this.
QString lower(const QString& s) { return s.trimmed().toLower(); }
}

IniFile::IniFile(const QString& fileName, Mode mode) : m_fileName(fileName), m_mode(mode)
{
    // The headerless section 0 must exist before parse, because parse starts filling it.
    m_sections.push_back(Section{});
    load();
}

IniFile::~IniFile()
{
    // Only unsaved changes are written. An error from the write is swallowed here and never
    // reaches the caller.
    if (m_dirty) {
        try {
            updateFile();
        } catch (...) {
            // A destructor cannot report; callers that care call updateFile() themselves.
        }
    }
}

void IniFile::load()
{
    QFileInfo fi(m_fileName);
    // A missing file is not an error: the object starts empty, and the file is created by the
    // first write that follows a change.
    if (!fi.exists())
        return;
    QFile f(m_fileName);
    if (fi.isDir() || !f.open(QIODevice::ReadOnly))
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(m_fileName)));
    parse(f.readAll());
}

void IniFile::parse(const QByteArray& data)
{
    int pos = 0;
    const int n = data.size();
    // A UTF-8 byte order mark is skipped on reading; serialize never writes one back.
    if (n >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF)
        pos = 3;
    Section* cur = &m_sections[0];
    while (pos < n) {
        int end = data.indexOf('\n', pos);
        if (end < 0)
            end = n;
        int len = end - pos;
        // Both LF and CRLF line endings are accepted; the CR is dropped from the raw text.
        if (len > 0 && data[pos + len - 1] == '\r')
            --len;
        const QString raw = QString::fromUtf8(data.constData() + pos, len);
        pos = end + 1;

        const QString t = raw.trimmed();
        // A header is recognised on the trimmed line, but rawHeader keeps the original spacing for
        // writing back. " [ Main ] " gets the name "Main".
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            Section s;
            s.rawHeader = raw;
            s.name = t.mid(1, t.size() - 2).trimmed();
            m_sections.push_back(std::move(s));
            cur = &m_sections.back();
            // A repeated section name keeps pointing to its first occurrence. The later section
            // still collects its lines and is written back.
            if (!m_sectionIndex.contains(lower(cur->name)))
                m_sectionIndex.insert(lower(cur->name), int(m_sections.size()) - 1);
            continue;
        }
        Line line;
        line.raw = raw;
        // Blank lines, ';' comments, lines without '=' and lines starting with '=' stay as plain
        // raw lines with isKey false.
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
            const int eq = raw.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = raw.left(eq).trimmed();
                // The value is not trimmed: "a = b" stores " b". readString returns that as it is,
                // while the numeric readers trim it.
                line.value = raw.mid(eq + 1);
                line.isKey = !line.key.isEmpty();
            }
        }
        if (line.isKey) {
            const QString k = line.key.toLower();
            // Only the first line of a repeated key is indexed, so that line is the one read and
            // rewritten.
            if (!cur->index.contains(k))
                cur->index.insert(k, int(cur->lines.size()));
        }
        cur->lines.push_back(std::move(line));
    }
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    auto it = m_sectionIndex.constFind(lower(name));
    // The index holds positions in m_sections. These stay valid until a section is erased, which
    // is why eraseSection rebuilds the index.
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[size_t(*it)];
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    auto it = m_sectionIndex.constFind(lower(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[size_t(*it)];
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    auto it = s->index.constFind(lower(key));
    return it == s->index.cend() ? nullptr : &s->lines[size_t(*it)];
}

void IniFile::checkName(const QString& name)
{
    const QString t = name.trimmed();
    // Names that would parse back differently are refused. A '=' would split a key, ']' or a
    // leading '[' would look like a header, a leading ';' would look like a comment, and a line
    // break would start a new line.
    if (t.isEmpty() || t.contains(QLatin1Char(']')) || t.contains(QLatin1Char('=')) || t.contains(QLatin1Char('\r'))
        || t.contains(QLatin1Char('\n')) || t.startsWith(QLatin1Char('[')) || t.startsWith(QLatin1Char(';')))
        throw ZError(QStringLiteral("Ungültiger Name \"%1\" für einen INI-Eintrag.").arg(name));
}

IniFile::Section& IniFile::sectionForWrite(const QString& name)
{
    checkName(name);
    if (Section* s = findSection(name))
        return *s;
    // A new section goes to the end of the file after one empty line.
    Section& last = m_sections.back();
    // When the file had no lines and no sections, the first header is written without a blank line
    // before it.
    const bool fileEmpty = m_sections.size() == 1 && last.lines.empty();
    // Otherwise a blank line is added unless the last section already ends with one. For example,
    // after "b=2" a blank line is appended before the new "[New]" header.
    if (!fileEmpty && (last.lines.empty() || !last.lines.back().raw.trimmed().isEmpty()))
        last.lines.push_back(Line{});
    Section s;
    s.name = name.trimmed();
    s.rawHeader = QLatin1Char('[') + s.name + QLatin1Char(']');
    m_sections.push_back(std::move(s));
    // The new section is always last, so its position is the final index and no other index entry
    // moves.
    m_sectionIndex.insert(lower(name), int(m_sections.size()) - 1);
    return m_sections.back();
}

QString IniFile::escapeLineBreaks(const QString& value)
{
    // Values are kept on one line by writing CR as "<#13>" and LF as "<#10>": "a", CR, LF, "b"
    // becomes "a<#13><#10>b". Nothing in this class turns the escapes back.
    if (!value.contains(QLatin1Char('\r')) && !value.contains(QLatin1Char('\n')))
        return value;
    QString r;
    r.reserve(value.size() + 16);
    for (QChar c : value) {
        if (c == QLatin1Char('\r'))
            r += QStringLiteral("<#13>");
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("<#10>");
        else
            r += c;
    }
    return r;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    const Line* l = findLine(section, key);
    // Returns the stored text as it is, including blanks after '=' and any line-break escapes.
    return l ? l->value : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = l->value.trimmed().toInt(&ok);
    // A value that is not a whole integer, such as "12a", gives the default rather than a partial
    // number.
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    const QString v = l->value.trimmed();
    if (v.isEmpty())
        return def;
    // Only the first character decides. An empty value gives the default, a leading '0' gives
    // false, and anything else, such as "1" or "ja", gives true.
    return v[0] != QLatin1Char('0');
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    return parseStoredFloat(l->value, def);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // The key is checked here and the section name in sectionForWrite, both before anything is
    // created, so an invalid name throws without changing the file.
    checkName(key);
    Section& s = sectionForWrite(section);
    const QString v = escapeLineBreaks(value);
    auto it = s.index.constFind(lower(key));
    if (it != s.index.cend()) {
        Line& l = s.lines[size_t(*it)];
        // Writing the value that is already stored changes nothing and does not mark the file
        // dirty, so Immediate mode does not rewrite the file.
        if (l.value == v)
            return;
        l.value = v;
        // The line is rebuilt as key=value with the stored key's letter case. The original spacing
        // around '=' is lost.
        l.raw = l.key + QLatin1Char('=') + v;
    } else {
        // A new key goes behind the last key line of its section (before trailing blank lines).
        size_t at = s.lines.size();
        // With the lines "a=1", "", "" the new key goes to position 1. This keeps the blank lines
        // that separate this section from the next one.
        while (at > 0 && s.lines[at - 1].raw.trimmed().isEmpty())
            --at;
        Line l;
        l.key = key.trimmed();
        l.value = v;
        l.isKey = true;
        l.raw = l.key + QLatin1Char('=') + v;
        s.lines.insert(s.lines.begin() + qsizetype(at), std::move(l));
        // Inserting shifts the positions of all later lines, so the whole section index is
        // rebuilt.
        rebuildIndex(s);
    }
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    // Stored as "1" or "0", which readBool reads back by the first character.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    writeString(section, key, formatStoredFloat(value));
}

bool IniFile::sectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString& section, const QString& key) const { return findLine(section, key) != nullptr; }

QStringList IniFile::readSections() const
{
    QStringList r;
    for (size_t i = 1; i < m_sections.size(); ++i) {
        // A name is listed only at the section its index entry points to. A duplicated section
        // name therefore appears once, and section 0 never appears.
        if (m_sectionIndex.value(lower(m_sections[i].name), -1) == int(i))
            r << m_sections[i].name;
    }
    return r;
}

QStringList IniFile::readSection(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section)) {
        for (size_t i = 0; i < s->lines.size(); ++i) {
            const Line& l = s->lines[i];
            // Each key is listed once, at its first line, in file order.
            if (l.isKey && s->index.value(l.key.toLower(), -1) == int(i))
                r << l.key;
        }
    }
    return r;
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    QStringList r;
    if (const Section* s = findSection(section)) {
        for (size_t i = 0; i < s->lines.size(); ++i) {
            const Line& l = s->lines[i];
            if (l.isKey && s->index.value(l.key.toLower(), -1) == int(i))
                r << l.key + QLatin1Char('=') + l.value;
        }
    }
    return r;
}

void IniFile::eraseSection(const QString& section)
{
    const QString k = lower(section);
    bool any = false;
    // Runs backwards from the end down to 1. Erasing then never shifts a section still to be
    // visited, section 0 is never removed, and every section of that name goes.
    for (size_t i = m_sections.size(); i-- > 1;) {
        if (lower(m_sections[i].name) == k) {
            m_sections.erase(m_sections.begin() + qsizetype(i));
            any = true;
        }
    }
    if (!any)
        return;
    // Erasing moves later sections, so the section index is rebuilt, again keeping the first of
    // any duplicate names.
    m_sectionIndex.clear();
    for (size_t i = 1; i < m_sections.size(); ++i) {
        const QString n = lower(m_sections[i].name);
        if (!m_sectionIndex.contains(n))
            m_sectionIndex.insert(n, int(i));
    }
    changed();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const QString k = lower(key);
    bool any = false;
    // Every line with the key is removed, duplicates included; comments and blank lines around
    // them stay.
    for (size_t i = s->lines.size(); i-- > 0;) {
        if (s->lines[i].isKey && s->lines[i].key.toLower() == k) {
            s->lines.erase(s->lines.begin() + qsizetype(i));
            any = true;
        }
    }
    if (!any)
        return;
    rebuildIndex(*s);
    changed();
}

void IniFile::rebuildIndex(Section& s)
{
    s.index.clear();
    for (size_t i = 0; i < s.lines.size(); ++i) {
        const Line& l = s.lines[i];
        if (l.isKey) {
            const QString k = l.key.toLower();
            if (!s.index.contains(k))
                s.index.insert(k, int(i));
        }
    }
}

void IniFile::changed()
{
    m_dirty = true;
    // In Immediate mode each change is written at once, and a failed write throws from the call
    // that made the change.
    if (m_mode == Mode::Immediate)
        updateFile();
}

QByteArray IniFile::serialize() const
{
    QString out;
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        // Section 0 has no header. Every line ends with CRLF, whatever endings the file used
        // before.
        if (i > 0) {
            out += s.rawHeader;
            out += QStringLiteral("\r\n");
        }
        for (const Line& l : s.lines) {
            out += l.raw;
            out += QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

void IniFile::updateFile()
{
    // Nothing is written when nothing has changed since the last load or write.
    if (!m_dirty)
        return;
    const QString native = QDir::toNativeSeparators(m_fileName);
    QFileInfo fi(m_fileName);
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        // A missing folder is created only when m_createFolders is set; otherwise the write
        // throws.
        if (!m_createFolders || !QDir().mkpath(dir))
            throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: der Ordner fehlt.").arg(native));
    }
    if (fi.isDir())
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(native));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, f.errorString()));
    const QByteArray data = serialize();
    if (f.write(data) != data.size() || !f.commit())
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, f.errorString()));
    // Cleared only after a successful commit. After a failure the changes stay pending, and a
    // later updateFile() or the destructor tries again.
    m_dirty = false;
}
