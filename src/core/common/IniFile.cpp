#include "core/common/IniFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"

#include "core/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Hash of a name without regard to case (folded as QStringView::compare(Qt::CaseInsensitive) does).
size_t foldedHash(QStringView name)
{
    size_t h = 1469598103934665603ull;
    for (QChar c : name) {
        char16_t u = c.unicode();
        if (u < 128) {
            if (u >= 'A' && u <= 'Z')
                u = char16_t(u + 32);
        } else {
            u = QChar::toCaseFolded(u);
        }
        h = (h ^ u) * 1099511628211ull;
    }
    return h;
}

bool sameName(QStringView a, QStringView b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

IniFile::IniFile(const QString& fileName, Mode mode) : m_fileName(fileName), m_mode(mode)
{
    m_sections.push_back(Section{});
    load();
}

IniFile::~IniFile()
{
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
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(m_fileName))
            return;  // a missing file reads as empty
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(m_fileName)));
    }
    parse(f.readAll());
}

void IniFile::parse(const QByteArray& data)
{
    qsizetype skip = 0;
    if (data.size() >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF)
        skip = 3;
    m_text = QString::fromUtf8(data.constData() + skip, data.size() - skip);
    const QChar* const text = m_text.constData();
    const qsizetype n = m_text.size();
    // The lines of the current section are collected in a scratch list and then moved into the
    // section in one piece of exactly the right size.
    static thread_local std::vector<Line> scratch;
    scratch.clear();
    Section* cur = &m_sections[0];
    auto flush = [&] {
        cur->lines.reserve(scratch.size());
        std::move(scratch.begin(), scratch.end(), std::back_inserter(cur->lines));
        scratch.clear();
    };
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = m_text.indexOf(QLatin1Char('\n'), pos);
        if (end < 0)
            end = n;
        qsizetype len = end - pos;
        if (len > 0 && text[pos + len - 1] == QLatin1Char('\r'))
            --len;
        const qsizetype start = pos;
        pos = end + 1;

        const QStringView raw(text + start, len);
        const QStringView t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            flush();
            Section s;
            s.rawHeader = raw.toString();
            s.name = t.mid(1, t.size() - 2).trimmed().toString();
            m_sections.push_back(std::move(s));
            cur = &m_sections.back();
            continue;
        }
        Line& line = scratch.emplace_back();
        line.start = start;
        line.len = len;
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = raw.indexOf(QLatin1Char('='));
            if (eq > 0) {
                qsizetype ks = 0, ke = eq;
                while (ks < ke && raw[ks].isSpace())
                    ++ks;
                while (ke > ks && raw[ke - 1].isSpace())
                    --ke;
                line.keyStart = ks;
                line.keyLen = ke - ks;
                line.valueStart = eq + 1;
                line.isKey = ke > ks;
            }
        }
    }
    flush();
}

QStringView IniFile::lineText(const Line& l) const
{
    return l.owned ? QStringView(l.own) : QStringView(m_text).mid(l.start, l.len);
}

QStringView IniFile::lineKey(const Line& l) const { return lineText(l).mid(l.keyStart, l.keyLen); }

QStringView IniFile::lineValue(const Line& l) const { return lineText(l).mid(l.valueStart); }

bool IniFile::isBlank(QStringView text) { return text.trimmed().isEmpty(); }

const IniFile::Section* IniFile::findSection(QStringView name) const
{
    const QStringView n = name.trimmed();
    for (size_t i = 1; i < m_sections.size(); ++i)
        if (sameName(m_sections[i].name, n))
            return &m_sections[i];
    return nullptr;
}

IniFile::Section* IniFile::findSection(QStringView name)
{
    // The same search; the section found belongs to this non-const file.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

void IniFile::buildIndex(const Section& s) const
{
    s.index.clear();
    s.index.reserve(s.lines.size());
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].isKey)
            s.index.emplace_back(foldedHash(lineKey(s.lines[i])), int(i));
    std::sort(s.index.begin(), s.index.end());
    s.indexed = true;
}

// The first line of the section whose key matches, or -1.
int IniFile::findLineIndex(const Section& s, QStringView key) const
{
    const QStringView k = key.trimmed();
    if (!s.indexed) {
        // A few lookups scan the lines (most keys differ in length); more build the index.
        if (++s.lookups <= 8) {
            for (size_t i = 0; i < s.lines.size(); ++i)
                if (s.lines[i].isKey && sameName(lineKey(s.lines[i]), k))
                    return int(i);
            return -1;
        }
        buildIndex(s);
    }
    const size_t h = foldedHash(k);
    auto it = std::lower_bound(s.index.begin(), s.index.end(), std::pair<size_t, int>(h, -1));
    for (; it != s.index.end() && it->first == h; ++it)  // in line order: the first occurrence wins
        if (sameName(lineKey(s.lines[size_t(it->second)]), k))
            return it->second;
    return -1;
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const int i = findLineIndex(*s, key);
    return i < 0 ? nullptr : &s->lines[size_t(i)];
}

void IniFile::checkName(const QString& name)
{
    const QString t = name.trimmed();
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
    const bool fileEmpty = m_sections.size() == 1 && last.lines.empty();
    if (!fileEmpty && (last.lines.empty() || !isBlank(lineText(last.lines.back()))))
        last.lines.push_back(Line{});
    Section s;
    s.name = name.trimmed();
    s.rawHeader = QLatin1Char('[') + s.name + QLatin1Char(']');
    m_sections.push_back(std::move(s));
    return m_sections.back();
}

QString IniFile::escapeLineBreaks(const QString& value)
{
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
    return l ? lineValue(*l).toString() : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = lineValue(*l).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    const QStringView v = lineValue(*l).trimmed();
    if (v.isEmpty())
        return def;
    return v[0] != QLatin1Char('0');
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    return parseStoredFloat(lineValue(*l).toString(), def);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    checkName(key);
    Section& s = sectionForWrite(section);
    const QString v = escapeLineBreaks(value);
    const int found = findLineIndex(s, key);
    if (found >= 0) {
        Line& l = s.lines[size_t(found)];
        if (lineValue(l) == v)
            return;
        const QString k = lineKey(l).toString();
        l.own = k + QLatin1Char('=') + v;
        l.owned = true;
        l.start = 0;
        l.len = l.own.size();
        l.keyStart = 0;
        l.keyLen = k.size();
        l.valueStart = k.size() + 1;
    } else {
        // A new key goes behind the last key line of its section (before trailing blank lines).
        size_t at = s.lines.size();
        while (at > 0 && isBlank(lineText(s.lines[at - 1])))
            --at;
        const QString k = key.trimmed();
        Line l;
        l.own = k + QLatin1Char('=') + v;
        l.owned = true;
        l.len = l.own.size();
        l.keyLen = k.size();
        l.valueStart = k.size() + 1;
        l.isKey = true;
        s.lines.insert(s.lines.begin() + qsizetype(at), std::move(l));
        if (s.indexed) {
            // Keep the index: lines behind the new one move down by one.
            for (auto& e : s.index)
                if (e.second >= int(at))
                    ++e.second;
            const std::pair<size_t, int> e(foldedHash(k), int(at));
            s.index.insert(std::upper_bound(s.index.begin(), s.index.end(), e), e);
        }
    }
    changed();
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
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
        if (findSection(m_sections[i].name) == &m_sections[i])
            r << m_sections[i].name;
    }
    return r;
}

template <class Entry>
QStringList IniFile::keyLines(const QString& section, Entry&& entry) const
{
    QStringList r;
    if (const Section* s = findSection(section)) {
        for (size_t i = 0; i < s->lines.size(); ++i) {
            const Line& l = s->lines[i];
            if (l.isKey && findLineIndex(*s, lineKey(l)) == int(i))
                r << entry(l);
        }
    }
    return r;
}

QStringList IniFile::readSection(const QString& section) const
{
    return keyLines(section, [this](const Line& l) { return lineKey(l).toString(); });
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    return keyLines(section, [this](const Line& l) {
        return lineKey(l).toString() + QLatin1Char('=') + lineValue(l).toString();
    });
}

void IniFile::eraseSection(const QString& section)
{
    const QStringView k = QStringView(section).trimmed();
    bool any = false;
    for (size_t i = m_sections.size(); i-- > 1;) {
        if (sameName(m_sections[i].name, k)) {
            m_sections.erase(m_sections.begin() + qsizetype(i));
            any = true;
        }
    }
    if (any)
        changed();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    const QStringView k = QStringView(key).trimmed();
    bool any = false;
    for (size_t i = s->lines.size(); i-- > 0;) {
        if (s->lines[i].isKey && sameName(lineKey(s->lines[i]), k)) {
            s->lines.erase(s->lines.begin() + qsizetype(i));
            any = true;
        }
    }
    if (!any)
        return;
    s->indexed = false;
    changed();
}

void IniFile::changed()
{
    m_dirty = true;
    if (m_mode == Mode::Immediate)
        updateFile();
}

QByteArray IniFile::serialize() const
{
    QString out;
    out.reserve(m_text.size() + 256);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const Section& s = m_sections[i];
        if (i > 0) {
            out += s.rawHeader;
            out += QStringLiteral("\r\n");
        }
        for (const Line& l : s.lines) {
            out += lineText(l);
            out += QStringLiteral("\r\n");
        }
    }
    return out.toUtf8();
}

void IniFile::updateFile()
{
    if (!m_dirty)
        return;
    const QString native = QDir::toNativeSeparators(m_fileName);
    QFileInfo fi(m_fileName);
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (!m_createFolders || !QDir().mkpath(dir))
            throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: der Ordner fehlt.").arg(native));
    }
    if (fi.isDir())
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(native));
    QString reason;
    if (!writeFileAtomically(m_fileName, serialize(), &reason))
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, reason));
    m_dirty = false;
}
