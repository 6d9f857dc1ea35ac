#include "core/common/IniFile.h"
#include "core/common/Error.h"
#include "core/common/Formats.h"

#include "core/common/AppState.h"
#include "core/common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace {

// ---- Bytes of the file: UTF-8 where it is valid, kept as they are where not.

// The code point of the valid UTF-8 sequence at p (at most `avail` bytes) and its length; 0 when the
// bytes are no valid sequence (overlong forms, surrogates and values above U+10FFFF included), which
// Qt's decoder turns into U+FFFD.
int decodeUtf8(const uchar* p, qsizetype avail, char32_t& cp)
{
    const uchar c = p[0];
    int n;
    char32_t min;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (avail < n)
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

// The text of bytes from the file. QString::fromUtf8 drops a BOM at the start, which inside a file
// (at the start of a name or value) is a character like any other.
QString textOf(QByteArrayView v)
{
    qsizetype boms = 0;
    while (v.sliced(boms * 3).startsWith("\xEF\xBB\xBF"))
        ++boms;
    if (boms == 0)
        return QString::fromUtf8(v);
    return QString(boms, QChar(0xFEFF)) + QString::fromUtf8(v.sliced(boms * 3));
}

bool asciiSpace(uchar c) { return c == ' ' || (c >= 9 && c <= 13); }

// Trimming as QString::trimmed() does on the decoded text (QChar::isSpace).
qsizetype trimStart(const uchar* d, qsizetype s, qsizetype e)
{
    while (s < e) {
        if (d[s] < 0x80) {
            if (!asciiSpace(d[s]))
                break;
            ++s;
            continue;
        }
        char32_t cp;
        const int n = decodeUtf8(d + s, e - s, cp);
        if (n == 0 || !QChar::isSpace(cp))
            break;
        s += n;
    }
    return s;
}

qsizetype trimEnd(const uchar* d, qsizetype s, qsizetype e)
{
    while (e > s) {
        if (d[e - 1] < 0x80) {
            if (!asciiSpace(d[e - 1]))
                break;
            --e;
            continue;
        }
        qsizetype k = e - 1;
        while (k > s && e - k < 4 && (d[k] & 0xC0) == 0x80)
            --k;
        char32_t cp;
        if (decodeUtf8(d + k, e - k, cp) != e - k || !QChar::isSpace(cp))
            break;
        e = k;
    }
    return e;
}

QByteArrayView trimmed(QByteArrayView v)
{
    const auto* d = reinterpret_cast<const uchar*>(v.data());
    const qsizetype s = trimStart(d, 0, v.size());
    const qsizetype e = trimEnd(d, s, v.size());
    return v.sliced(s, e - s);
}

bool isBlank(QByteArrayView v) { return trimmed(v).isEmpty(); }

// ---- Names without regard to case: one folding (whole code points, Unicode simple case folding) for
// comparing and for hashing.

char32_t foldCp(char32_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

constexpr quint32 kFnvStart = 2166136261u;
quint32 fnv(quint32 h, char32_t c) { return (h ^ c) * 16777619u; }

struct Folded {
    QVarLengthArray<char32_t, 48> cps;
    quint32 hash = kFnvStart;
    bool ascii = true;
};

void foldInto(QStringView s, Folded& f)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), s[++i].unicode());
        if (c >= 128)
            f.ascii = false;
        c = foldCp(c);
        f.cps.append(c);
        f.hash = fnv(f.hash, c);
    }
}

Folded fold(QStringView s)
{
    Folded f;
    foldInto(s, f);
    return f;
}

bool isAscii(QByteArrayView v)
{
    for (char c : v)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

Folded fold(QByteArrayView v)
{
    Folded f;
    if (isAscii(v)) {
        for (char ch : v) {
            const char32_t c = foldCp(uchar(ch));
            f.cps.append(c);
            f.hash = fnv(f.hash, c);
        }
        return f;
    }
    foldInto(textOf(v), f);
    return f;
}

quint32 foldedHash(QByteArrayView v)
{
    if (isAscii(v)) {
        quint32 h = kFnvStart;
        for (char ch : v)
            h = fnv(h, foldCp(uchar(ch)));
        return h;
    }
    return fold(v).hash;
}

// A name from the file against a folded name.
bool matches(QByteArrayView name, const Folded& f)
{
    if (name.size() < f.cps.size())
        return false;  // every code point takes at least one byte
    if (isAscii(name)) {
        if (name.size() != f.cps.size())
            return false;
        for (qsizetype i = 0; i < name.size(); ++i)
            if (foldCp(uchar(name[i])) != f.cps[i])
                return false;
        return true;
    }
    const Folded g = fold(name);
    return g.hash == f.hash && g.cps == f.cps;
}

quint32 combine(quint32 sectionHash, quint32 keyHash) { return (sectionHash * 0x9E3779B1u) ^ keyHash; }

// ---- The lines of a file.

struct Scanned {
    enum Kind { Other, Header, Key };
    Kind kind = Other;
    qsizetype start = 0;  // the line's text: [start, start + len)
    qsizetype len = 0;
    qsizetype eq = 0;     // key lines: position of "=" in the text
};

// Calls f(Scanned) for every line of d[begin, n) in order until f returns false. CR, LF and CR LF
// end a line; the line after the last line end is there only when it has text. A line is a section
// header when its trimmed text starts with "[" and ends with "]"; a key line when its trimmed text does
// not start with ";" and it holds a "=" behind a key that is not blank; anything else is another line.
template <class F>
void scanLines(const char* data, qsizetype begin, qsizetype n, F&& f)
{
    const auto* d = reinterpret_cast<const uchar*>(data);
    qsizetype pos = begin;
    qsizetype nextLf = -1, nextCr = -1;  // positions found before, reused until passed (no rescans)
    auto findFrom = [&](qsizetype& cache, char c) {
        if (cache < pos) {
            const void* p = std::memchr(data + pos, c, size_t(n - pos));
            cache = p ? static_cast<const char*>(p) - data : n;
        }
        return cache;
    };
    while (pos < n) {
        const qsizetype lf = findFrom(nextLf, '\n');
        const qsizetype cr = findFrom(nextCr, '\r');
        const qsizetype end = std::min(lf, cr);
        Scanned line;
        line.start = pos;
        line.len = end - pos;
        pos = end + ((end < n && d[end] == '\r' && end + 1 < n && d[end + 1] == '\n') ? 2 : 1);

        const qsizetype ts = trimStart(d, line.start, end);
        const qsizetype te = trimEnd(d, ts, end);
        if (te > ts && d[ts] == '[' && d[te - 1] == ']' && te - ts >= 2) {
            line.kind = Scanned::Header;
        } else if (te > ts && d[ts] != ';') {
            const void* e = std::memchr(data + line.start, '=', size_t(line.len));
            if (e) {
                const qsizetype eq = static_cast<const char*>(e) - data;
                if (eq > line.start && trimEnd(d, trimStart(d, line.start, eq), eq) > trimStart(d, line.start, eq)) {
                    line.kind = Scanned::Key;
                    line.eq = eq - line.start;
                }
            }
        }
        if (!f(line))
            return;
    }
}

QByteArrayView headerName(QByteArrayView headerText)
{
    const QByteArrayView t = trimmed(headerText);
    return trimmed(t.sliced(1, t.size() - 2));
}

qsizetype bomLength(QByteArrayView data)
{
    return data.size() >= 3 && uchar(data[0]) == 0xEF && uchar(data[1]) == 0xBB && uchar(data[2]) == 0xBF ? 3 : 0;
}

// Position of the first line end in v at or after `from`, or v.size(); `next` receives where the
// following line starts.
qsizetype lineEndIn(QByteArrayView v, qsizetype from, qsizetype& next)
{
    qsizetype i = from;
    while (i < v.size() && v[i] != '\n' && v[i] != '\r')
        ++i;
    next = i + ((i + 1 < v.size() && v[i] == '\r' && v[i + 1] == '\n') ? 2 : 1);
    return i;
}

constexpr qsizetype kMaxFileBytes = 0x3FFFFFFF;  // 1 GiB: offsets fit the line entries

ZError unreadable(const QString& fileName)
{
    return ZError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(QDir::toNativeSeparators(fileName)));
}

// Reads a whole file; false when it does not exist. Throws when it exists but cannot be read (also when
// it is a folder). Plain system calls: the record readers call this for thousands of files at once.
// `opened` (when given) receives the status of the file that was read, taken from the open file.
bool readWholeFile(const QString& fileName, QByteArray& data, struct stat* opened = nullptr)
{
    const QByteArray name = QFile::encodeName(fileName);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return false;  // a missing file reads as empty
        throw unreadable(fileName);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        throw unreadable(fileName);
    if (opened)
        *opened = st;
    if (st.st_size > kMaxFileBytes)
        throw ZError(QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(QDir::toNativeSeparators(fileName)));
    // The size is a hint (the file may grow or shrink meanwhile): read to the end.
    data.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == data.size()) {
            if (data.size() > kMaxFileBytes)
                throw ZError(QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(QDir::toNativeSeparators(fileName)));
            data.resize(data.size() * 2);
        }
        const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
        if (n > 0) {
            got += n;
            // Less than asked, and all the size promised: the end (a file grown meanwhile would
            // have filled the byte asked beyond it).
            if (got < data.size() && got == qsizetype(st.st_size))
                break;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            throw unreadable(fileName);
        }
    }
    data.truncate(got);
    return true;
}

} // namespace

IniFile::IniFile(const QString& fileName, Mode mode) : m_fileName(fileName), m_mode(mode) { load(); }

IniFile::IniFile(const QString& fileName, const QByteArray& text) : m_fileName(fileName), m_mode(Mode::Cached)
{
    parse(text);
}

IniFile::~IniFile()
{
    // A text held in memory without a file name (the merge's texts) is never written.
    if (m_dirty && !m_fileName.isEmpty()) {
        try {
            updateFile();
        } catch (...) {
            // A destructor cannot report; callers that care call updateFile() themselves.
        }
    }
}

void IniFile::load()
{
    QByteArray data;
    if (readWholeFile(m_fileName, data))
        parse(std::move(data));
}

void IniFile::parse(QByteArray data)
{
    m_raw = std::move(data);
    const char* d = m_raw.constData();
    const qsizetype n = m_raw.size();
    const qsizetype begin = bomLength(m_raw);
    // Room for the entries in one piece: never more than the lines, nor more than twice the "=" and
    // "[" (each key line and header may be followed by one run of other lines) plus one.
    const auto count = [&](char c) { return qsizetype(std::count(d + begin, d + n, c)); };
    const qsizetype brackets = count('[');
    const qsizetype bound = std::min(count('\n') + count('\r') + 1, 2 * (count('=') + brackets) + 1);
    m_lines.reserve(size_t(bound));
    m_headers.reserve(size_t(std::min(brackets, bound)));
    bool inOther = false;
    scanLines(d, begin, n, [&](const Scanned& s) {
        if (s.kind == Scanned::Other) {
            if (inOther) {
                Line& run = m_lines.back();
                run.len = quint32(s.start + s.len - run.start);
            } else {
                m_lines.push_back(Line{quint32(s.start), quint32(s.len), 0});
                inOther = true;
            }
            return true;
        }
        inOther = false;
        if (s.kind == Scanned::Header) {
            m_headers.push_back(quint32(m_lines.size()));
            m_lines.push_back(Line{quint32(s.start), quint32(s.len) | kHeader, 0});
        } else {
            m_lines.push_back(Line{quint32(s.start), quint32(s.len), quint32(s.eq)});
        }
        return true;
    });
    if (m_lines.capacity() > 2 * m_lines.size() + 16)
        m_lines.shrink_to_fit();
}

QByteArrayView IniFile::text(const Line& l) const
{
    if (l.len & kOwned)
        return QByteArrayView(m_own[l.start]);
    return QByteArrayView(m_raw.constData() + l.start, qsizetype(l.len & kLenMask));
}

QByteArrayView IniFile::key(const Line& l) const { return trimmed(text(l).first(l.eq)); }

QByteArrayView IniFile::value(const Line& l) const { return text(l).sliced(l.eq + 1); }

QByteArrayView IniFile::sectionName(int section) const { return headerName(text(m_lines[m_headers[size_t(section - 1)]])); }

int IniFile::findSection(QStringView name) const
{
    const Folded f = fold(name.trimmed());
    for (int s = 1; s <= sectionCount(); ++s)
        if (matches(sectionName(s), f))
            return s;
    return -1;
}

namespace {
// Which sections come first under their name (the ones lookups find), in one pass.
template <class NameOf>
std::vector<bool> firstOfTheirName(int count, NameOf&& nameOf)
{
    std::vector<bool> first(size_t(count) + 1, false);
    std::unordered_multimap<quint32, int> seen;
    seen.reserve(size_t(count));
    for (int s = 1; s <= count; ++s) {
        const QByteArrayView name = nameOf(s);
        const Folded f = fold(name);
        bool dup = false;
        for (auto [it, end] = seen.equal_range(f.hash); it != end && !dup; ++it)
            dup = matches(nameOf(it->second), f);
        if (!dup) {
            first[size_t(s)] = true;
            seen.emplace(f.hash, s);
        }
    }
    return first;
}
} // namespace

void IniFile::buildIndex() const
{
    m_index.clear();
    const std::vector<bool> first = firstOfTheirName(sectionCount(), [this](int s) { return sectionName(s); });
    for (int s = 1; s <= sectionCount(); ++s) {
        if (!first[size_t(s)])
            continue;
        const quint32 sh = fold(sectionName(s)).hash;
        for (quint32 i = sectionFirst(s), e = sectionEnd(s); i < e; ++i)
            if (m_lines[i].eq > 0)
                m_index.emplace_back(combine(sh, foldedHash(key(m_lines[i]))), i);
    }
    std::sort(m_index.begin(), m_index.end());
    m_indexed = true;
}

// The first key line of the section whose key matches, or -1.
int IniFile::findLine(int section, QStringView keyName) const
{
    const Folded k = fold(keyName.trimmed());
    const quint32 first = sectionFirst(section), end = sectionEnd(section);
    if (!m_indexed) {
        // A few lookups scan the lines; more build the index.
        if (++m_lookups <= 8) {
            for (quint32 i = first; i < end; ++i)
                if (m_lines[i].eq > 0 && matches(key(m_lines[i]), k))
                    return int(i);
            return -1;
        }
        buildIndex();
    }
    const quint32 h = combine(fold(sectionName(section)).hash, k.hash);
    auto it = std::lower_bound(m_index.begin(), m_index.end(), std::pair<quint32, quint32>(h, first));
    for (; it != m_index.end() && it->first == h && it->second < end; ++it)  // in line order: the first wins
        if (matches(key(m_lines[it->second]), k))
            return int(it->second);
    return -1;
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    if (s < 0)
        return nullptr;
    const int i = findLine(s, key);
    return i < 0 ? nullptr : &m_lines[size_t(i)];
}

namespace {
void checkEntryName(const QString& name)
{
    // One pass: saves check thousands of names.
    const QStringView t = QStringView(name).trimmed();
    bool bad = t.isEmpty() || t.front() == QLatin1Char('[') || t.front() == QLatin1Char(';');
    for (qsizetype i = 0; i < t.size() && !bad; ++i) {
        const char16_t c = t[i].unicode();
        bad = c == u']' || c == u'=' || c == u'\r' || c == u'\n';
    }
    if (bad)
        throw ZError(QStringLiteral("Ungültiger Name \"%1\" für einen INI-Eintrag.").arg(name));
}
} // namespace

void IniFile::checkName(const QString& name) { checkEntryName(name); }

IniFile::Line IniFile::ownLine(const QByteArray& t, quint32 eq, quint32 flags)
{
    if (t.size() > qsizetype(kLenMask))
        throw ZError(QStringLiteral("Der Eintrag für die Datei \"%1\" ist zu lang.").arg(QDir::toNativeSeparators(m_fileName)));
    m_own.push_back(t);
    return Line{quint32(m_own.size() - 1), quint32(t.size()) | kOwned | flags, eq};
}

void IniFile::insertLine(quint32 at, const Line& line)
{
    m_lines.insert(m_lines.begin() + at, line);
    for (quint32& h : m_headers)
        if (h >= at)
            ++h;
    if (m_indexed) {
        // Keep the index: lines behind the new one move down by one.
        for (auto& e : m_index)
            if (e.second >= at)
                ++e.second;
    }
}

void IniFile::eraseLines(const std::vector<quint32>& sorted)
{
    if (sorted.empty())
        return;
    size_t out = 0, k = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (k < sorted.size() && sorted[k] == i) {
            ++k;
            continue;
        }
        m_lines[out++] = m_lines[i];
    }
    m_lines.resize(out);
    std::vector<quint32> headers;
    headers.reserve(m_headers.size());
    for (quint32 i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].len & kHeader)
            headers.push_back(i);
    m_headers = std::move(headers);
    m_indexed = false;
    m_lookups = 0;
}

bool IniFile::endsBlank(const Line& l) const
{
    if (l.eq > 0 || (l.len & kHeader))
        return false;
    const QByteArrayView t = text(l);
    qsizetype i = t.size();
    while (i > 0 && t[i - 1] != '\n' && t[i - 1] != '\r')
        --i;
    return isBlank(t.sliced(i));
}

quint32 IniFile::insertPointOf(int section)
{
    // A new key goes behind the last line of its section that is not blank.
    const quint32 first = sectionFirst(section);
    quint32 at = sectionEnd(section);
    while (at > first) {
        const Line& p = m_lines[at - 1];
        if (p.eq > 0 || !endsBlank(p))
            break;
        // A run of other lines ending blank: where do its trailing blank lines begin?
        const QByteArrayView t = text(p);
        qsizetype lastText = -1, lastTextEnd = 0, pos = 0;
        while (pos <= t.size()) {
            qsizetype next;
            const qsizetype e = lineEndIn(t, pos, next);
            if (!isBlank(t.sliced(pos, e - pos))) {
                lastText = pos;
                lastTextEnd = e;
            }
            if (e >= t.size())
                break;
            pos = next;
        }
        if (lastText < 0) {
            --at;  // blank throughout
            continue;
        }
        // Split: the lines up to the last one with text, then the blank rest.
        qsizetype restStart;
        lineEndIn(t, lastTextEnd, restStart);
        Line head = p, tail = p;
        if (p.len & kOwned) {
            const QByteArray own = m_own[p.start];
            head = ownLine(own.first(lastTextEnd), 0);
            tail = ownLine(own.sliced(restStart), 0);
        } else {
            head.len = quint32(lastTextEnd);
            tail.start = p.start + quint32(restStart);
            tail.len = quint32(t.size() - restStart);
        }
        m_lines[at - 1] = head;
        insertLine(at, tail);
        break;
    }
    return at;
}

int IniFile::sectionForWrite(const QString& name)
{
    checkName(name);
    const int found = findSection(name);
    if (found > 0)
        return found;
    // A new section goes to the end of the file after one empty line.
    if (!m_lines.empty() && ((m_lines.back().len & kHeader) || !endsBlank(m_lines.back())))
        m_lines.push_back(Line{});
    const QByteArray header = '[' + name.trimmed().toUtf8() + ']';
    m_headers.push_back(quint32(m_lines.size()));
    m_lines.push_back(ownLine(header, 0, kHeader));
    return sectionCount();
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
    return l ? textOf(value(*l)) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    bool ok = false;
    const int v = textOf(value(*l)).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    const QByteArrayView v = trimmed(value(*l));
    if (v.isEmpty())
        return def;
    return v[0] != '0';
}

double IniFile::readFloat(const QString& section, const QString& key, double def) const
{
    const Line* l = findLine(section, key);
    if (!l)
        return def;
    return parseStoredFloat(textOf(value(*l)), def);
}

void IniFile::writeString(const QString& section, const QString& keyName, const QString& valueText)
{
    checkName(keyName);
    const int s = sectionForWrite(section);
    const QString v = escapeLineBreaks(valueText);
    const QByteArray vu = v.toUtf8();
    const int found = findLine(s, keyName);
    if (found >= 0) {
        Line& l = m_lines[size_t(found)];
        const QByteArrayView old = value(l);
        // The same text (also when it reads so from bytes that are not UTF-8) leaves the line as it is.
        if (old == QByteArrayView(vu) || (!isAscii(old) && textOf(old) == v))
            return;
        const QByteArray k = key(l).toByteArray();
        const QByteArray t = k + '=' + vu;
        if (l.len & kOwned) {
            m_own[l.start] = t;
            l.len = quint32(t.size()) | kOwned;
            l.eq = quint32(k.size());
        } else {
            l = ownLine(t, quint32(k.size()));
        }
    } else {
        const quint32 at = insertPointOf(s);
        const QByteArray k = keyName.trimmed().toUtf8();
        insertLine(at, ownLine(k + '=' + vu, quint32(k.size())));
        if (m_indexed) {
            const std::pair<quint32, quint32> e(combine(fold(sectionName(s)).hash, foldedHash(k)), at);
            m_index.insert(std::upper_bound(m_index.begin(), m_index.end(), e), e);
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

bool IniFile::sectionExists(const QString& section) const { return findSection(section) > 0; }

bool IniFile::valueExists(const QString& section, const QString& key) const { return findLine(section, key) != nullptr; }

QStringList IniFile::readSections() const
{
    QStringList r;
    const std::vector<bool> first = firstOfTheirName(sectionCount(), [this](int s) { return sectionName(s); });
    for (int s = 1; s <= sectionCount(); ++s)
        if (first[size_t(s)])
            r << textOf(sectionName(s));
    return r;
}

template <class Entry>
QStringList IniFile::keyLines(const QString& section, Entry&& entry) const
{
    QStringList r;
    const int s = findSection(section);
    if (s < 0)
        return r;
    std::vector<quint32> keys;
    for (quint32 i = sectionFirst(s), e = sectionEnd(s); i < e; ++i)
        if (m_lines[i].eq > 0)
            keys.push_back(i);
    const std::vector<bool> first =
        firstOfTheirName(int(keys.size()), [&](int k) { return key(m_lines[keys[size_t(k - 1)]]); });
    for (size_t k = 0; k < keys.size(); ++k)
        if (first[k + 1])
            r << entry(m_lines[keys[k]]);
    return r;
}

QStringList IniFile::readSection(const QString& section) const
{
    return keyLines(section, [this](const Line& l) { return textOf(key(l)); });
}

QStringList IniFile::readSectionValues(const QString& section) const
{
    return keyLines(section, [this](const Line& l) {
        return textOf(key(l)) + QLatin1Char('=') + textOf(value(l));
    });
}

void IniFile::eraseSection(const QString& section)
{
    const Folded f = fold(QStringView(section).trimmed());
    std::vector<quint32> gone;
    for (int s = 1; s <= sectionCount(); ++s)
        if (matches(sectionName(s), f))
            for (quint32 i = sectionFirst(s) - 1, e = sectionEnd(s); i < e; ++i)
                gone.push_back(i);
    if (gone.empty())
        return;
    eraseLines(gone);
    changed();
}

void IniFile::deleteKey(const QString& section, const QString& keyName)
{
    const int s = findSection(section);
    if (s < 0)
        return;
    const Folded k = fold(QStringView(keyName).trimmed());
    std::vector<quint32> gone;
    for (quint32 i = sectionFirst(s), e = sectionEnd(s); i < e; ++i)
        if (m_lines[i].eq > 0 && matches(key(m_lines[i]), k))
            gone.push_back(i);
    if (gone.empty())
        return;
    eraseLines(gone);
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
    QByteArray out;
    out.reserve(m_raw.size() + qsizetype(m_lines.size()) + 256);
    // A first line that itself begins with the bytes of a BOM (a file that had two) keeps them only
    // behind a BOM of its own: a reader skips the first.
    if (!m_lines.empty() && text(m_lines.front()).startsWith("\xEF\xBB\xBF"))
        out.append("\xEF\xBB\xBF");
    for (const Line& l : m_lines) {
        const QByteArrayView t = text(l);
        if (l.eq > 0 || (l.len & kHeader)) {
            out.append(t);
            out.append("\r\n");
            continue;
        }
        // A run of other lines: each line as it was, each line end as CR LF.
        qsizetype pos = 0;
        for (;;) {
            qsizetype next;
            const qsizetype e = lineEndIn(t, pos, next);
            out.append(t.sliced(pos, e - pos));
            out.append("\r\n");
            if (e >= t.size())
                break;
            pos = next;
        }
    }
    return out;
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
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, systemErrorText(EISDIR)));
    QString reason;
    // A file of the data folder that is a link to a place outside it is never written through.
    if (!writeFileAtomically(m_fileName, serialize(), &reason, appState().dataPath))
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, reason));
    m_dirty = false;
}

// ---- IniRewrite

bool IniRewrite::keepsValue(QByteArrayView old, const QString& value, QByteArray& bytes)
{
    // Most writes of a save give a line its old text again: an ASCII line that reads as the value
    // (which then holds no line break to escape) stays as it is, without converting.
    if (old.size() == value.size() && isAscii(old) && value == QLatin1String(old.data(), old.size()))
        return true;
    const QString v = IniFile::escapeLineBreaks(value);
    bytes = v.toUtf8();
    // The same text (also when it reads so from bytes that are not UTF-8) leaves the line as it is.
    return old == QByteArrayView(bytes) || (!isAscii(old) && textOf(old) == v);
}

QString IniRewrite::valueText(QByteArrayView stored) { return textOf(stored); }

struct IniRewrite::Impl {
    enum Kind : quint8 { Other, Header, Key };
    // One line of the old text (its line end left out).
    struct Line {
        quint32 start = 0;
        quint32 len = 0;
        quint32 eq = 0;       // key lines: position of "=" in the text
        Kind kind = Other;
        bool blank = false;   // other lines: nothing but white space
        bool gone = false;    // removed (deleteKey)
        qint32 value = -1;    // key lines: the new value in `values`, -1 while untouched
    };
    // A section: old ones with the lines [first, end) behind their header (the nameless head: no
    // header), new ones with their header text; each with the keys it gets.
    struct Section {
        qint64 header = -1;  // line of the header; -1: the head or a new section
        quint32 first = 0, end = 0;
        bool erased = false;
        bool isNew = false;
        QByteArray newHeader;     // new sections: "[name]"
        std::vector<int> added;   // indexes into `addedKeys`, in the order of their first write
    };
    struct AddedKey {
        QByteArray key;  // the name as first written, trimmed
        QByteArray value;
    };

    QString fileName;
    QByteArray raw;
    std::vector<Line> lines;
    std::vector<Section> sections;
    std::vector<QByteArray> values;
    std::vector<AddedKey> addedKeys;
    std::unordered_multimap<quint64, int> addedIndex;  // (section, key hash) -> addedKeys
    // (section << 32 | key hash, line), sorted: the key lines of sections that come first under their name.
    mutable std::vector<std::pair<quint64, quint32>> index;
    mutable bool indexed = false;
    // Sections found for a write, by the name as passed.
    QHash<QString, int> sectionOf;
    QString lastName;
    int lastSection = -1;
    // The old section last found for a read, by the name as passed; -2: none yet.
    mutable QString findName;
    mutable int findSectionOf = -2;
    bool writing = false;
    bool dirty = false;
    mutable qint64 lastPlace = -1;  // see IniRewrite::lastPlace()

    QByteArrayView textOfLine(const Line& l) const { return QByteArrayView(raw.constData() + l.start, l.len); }
    QByteArrayView keyOf(const Line& l) const { return trimmed(textOfLine(l).first(l.eq)); }
    QByteArrayView valueOf(const Line& l) const { return textOfLine(l).sliced(l.eq + 1); }
    QByteArrayView nameOf(const Section& s) const { return headerName(textOfLine(lines[size_t(s.header)])); }

    void parse()
    {
        const char* d = raw.constData();
        const qsizetype n = raw.size();
        const qsizetype begin = bomLength(raw);
        lines.reserve(size_t(std::count(d + begin, d + n, '\n') + 1));
        sections.push_back(Section{});
        scanLines(d, begin, n, [&](const Scanned& s) {
            Line l;
            l.start = quint32(s.start);
            l.len = quint32(s.len);
            if (s.kind == Scanned::Header) {
                l.kind = Header;
                sections.back().end = quint32(lines.size());
                Section sec;
                sec.header = qint64(lines.size());
                sec.first = quint32(lines.size() + 1);
                sections.push_back(sec);
            } else if (s.kind == Scanned::Key) {
                l.kind = Key;
                l.eq = quint32(s.eq);
            } else {
                l.blank = isBlank(textOfLine(l));
            }
            lines.push_back(l);
            return true;
        });
        sections.back().end = quint32(lines.size());
    }

    // The first old section of the name that is not erased; -1 when none.
    int findOldSection(QStringView name) const
    {
        const Folded f = fold(name.trimmed());
        for (size_t s = 1; s < sections.size(); ++s)
            if (!sections[s].isNew && !sections[s].erased && matches(nameOf(sections[s]), f))
                return int(s);
        return -1;
    }

    void buildIndex() const
    {
        index.clear();
        std::vector<bool> counted(sections.size(), false);
        for (size_t s = 1; s < sections.size(); ++s) {
            const Section& sec = sections[s];
            if (sec.isNew || sec.erased)
                continue;
            // Only the first section of a name is ever found.
            const Folded f = fold(nameOf(sec));
            bool first = true;
            for (size_t t = 1; t < s && first; ++t)
                first = !counted[t] || !matches(nameOf(sections[t]), f);
            if (!first)
                continue;
            counted[s] = true;
            for (quint32 i = sec.first; i < sec.end; ++i)
                if (lines[i].kind == Key)
                    index.emplace_back((quint64(s) << 32) | foldedHash(keyOf(lines[i])), i);
        }
        std::sort(index.begin(), index.end());
        indexed = true;
    }

    // The first key line of old section `s` that matches and is not removed; -1 when none.
    qint64 findKey(int s, const Folded& k) const
    {
        if (!indexed)
            buildIndex();
        const quint64 h = (quint64(s) << 32) | k.hash;
        for (auto it = std::lower_bound(index.begin(), index.end(), std::pair<quint64, quint32>(h, 0));
             it != index.end() && it->first == h; ++it)
            if (!lines[it->second].gone && matches(keyOf(lines[it->second]), k))
                return it->second;
        return -1;
    }

    const Line* findLine(const QString& section, const QString& key) const
    {
        // Reads come in runs of one section (a save asks for hundreds of keys of one section).
        if (!(findName.size() == section.size() && (findName.constData() == section.constData() || findName == section))
            || findSectionOf == -2) {
            findName = section;
            findSectionOf = findOldSection(section);
        }
        const int s = findSectionOf;
        lastPlace = -1;
        if (s < 0)
            return nullptr;
        const qint64 i = findKey(s, fold(QStringView(key).trimmed()));
        lastPlace = i;
        return i < 0 ? nullptr : &lines[size_t(i)];
    }

    int sectionForWrite(const QString& name)
    {
        // Writes come in runs of one section, mostly by the same text object.
        if (lastSection >= 0 && (name.constData() == lastName.constData() || name == lastName)
            && name.size() == lastName.size())
            return lastSection;
        const auto cached = sectionOf.constFind(name);
        if (cached != sectionOf.constEnd()) {
            lastName = name;
            lastSection = *cached;
            return lastSection;
        }
        checkEntryName(name);
        int s = findOldSection(name);
        if (s < 0) {
            const Folded f = fold(QStringView(name).trimmed());
            for (size_t t = 1; t < sections.size() && s < 0; ++t)
                if (sections[t].isNew && matches(QByteArrayView(sections[t].newHeader).sliced(1, sections[t].newHeader.size() - 2), f))
                    s = int(t);
        }
        if (s < 0) {
            Section sec;
            sec.isNew = true;
            sec.newHeader = '[' + name.trimmed().toUtf8() + ']';
            sections.push_back(std::move(sec));
            s = int(sections.size() - 1);
            dirty = true;
        }
        sectionOf.insert(name, s);
        lastName = name;
        lastSection = s;
        return s;
    }

    void write(const QString& section, const QString& keyName, const QString& valueText)
    {
        checkEntryName(keyName);
        const int s = sectionForWrite(section);
        writing = true;
        const Folded k = fold(QStringView(keyName).trimmed());
        QByteArray vu;
        if (!sections[size_t(s)].isNew) {
            const qint64 i = findKey(s, k);
            if (i >= 0) {
                lastPlace = i;
                Line& l = lines[size_t(i)];
                if (l.value < 0) {
                    if (keepsValue(valueOf(l), valueText, vu))
                        return;
                    l.value = qint32(values.size());
                    values.push_back(std::move(vu));
                } else {
                    values[size_t(l.value)] = IniFile::escapeLineBreaks(valueText).toUtf8();
                }
                dirty = true;
                return;
            }
        }
        vu = IniFile::escapeLineBreaks(valueText).toUtf8();
        const quint64 h = (quint64(s) << 32) | k.hash;
        for (auto [it, end] = addedIndex.equal_range(h); it != end; ++it) {
            AddedKey& a = addedKeys[size_t(it->second)];
            if (matches(a.key, k)) {
                a.value = std::move(vu);
                lastPlace = -2 - it->second;
                return;
            }
        }
        lastPlace = -2 - qint64(addedKeys.size());
        addedKeys.push_back(AddedKey{keyName.trimmed().toUtf8(), std::move(vu)});
        addedIndex.emplace(h, int(addedKeys.size() - 1));
        sections[size_t(s)].added.push_back(int(addedKeys.size() - 1));
        dirty = true;
    }
};

IniRewrite::IniRewrite(const QString& fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    readWholeFile(fileName, d->raw);
    d->parse();
}

IniRewrite::IniRewrite(const QString& fileName, QByteArray text) : d(std::make_unique<Impl>())
{
    if (text.size() > kMaxFileBytes)
        throw ZError(QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(QDir::toNativeSeparators(fileName)));
    d->fileName = fileName;
    d->raw = std::move(text);
    d->parse();
}

qint64 IniRewrite::lastPlace() const { return d->lastPlace; }

IniRewrite::LineSpan IniRewrite::lineSpan(qint64 line) const
{
    const Impl::Line& l = d->lines[size_t(line)];
    const QByteArrayView key = d->keyOf(l);
    return {qsizetype(l.start), qsizetype(l.len), qsizetype(l.eq), key.data() - d->textOfLine(l).data(), key.size()};
}

IniRewrite::~IniRewrite() = default;

bool IniRewrite::valueExists(const QString& section, const QString& key) const
{
    return d->findLine(section, key) != nullptr;
}

QString IniRewrite::readString(const QString& section, const QString& key, const QString& def) const
{
    const Impl::Line* l = d->findLine(section, key);
    return l ? textOf(d->valueOf(*l)) : def;
}

void IniRewrite::eraseSection(const QString& section)
{
    if (d->writing)
        throw ZError(QStringLiteral("Interner Fehler: Entfernen nach dem Schreiben."));
    const Folded f = fold(QStringView(section).trimmed());
    for (size_t s = 1; s < d->sections.size(); ++s) {
        Impl::Section& sec = d->sections[s];
        if (!sec.erased && matches(d->nameOf(sec), f)) {
            sec.erased = true;
            d->dirty = true;
            d->indexed = false;
            d->findSectionOf = -2;
        }
    }
}

void IniRewrite::deleteKey(const QString& section, const QString& key)
{
    if (d->writing)
        throw ZError(QStringLiteral("Interner Fehler: Entfernen nach dem Schreiben."));
    const int s = d->findOldSection(section);
    if (s < 0)
        return;
    const Folded k = fold(QStringView(key).trimmed());
    const Impl::Section& sec = d->sections[size_t(s)];
    for (quint32 i = sec.first; i < sec.end; ++i) {
        Impl::Line& l = d->lines[i];
        if (l.kind == Impl::Key && !l.gone && matches(d->keyOf(l), k)) {
            l.gone = true;
            d->dirty = true;
        }
    }
}

void IniRewrite::writeString(const QString& section, const QString& key, const QString& value)
{
    d->write(section, key, value);
}

void IniRewrite::writeBool(const QString& section, const QString& key, bool value)
{
    d->write(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniRewrite::isDirty() const { return d->dirty; }

QByteArray IniRewrite::text() const { return text(nullptr); }

QByteArray IniRewrite::text(std::vector<qsizetype>* newKeyLines) const
{
    const Impl& m = *d;
    if (newKeyLines)
        newKeyLines->assign(m.addedKeys.size(), -1);
    // The size: every old line with a CR LF of its own, the new values and keys, the new sections.
    qsizetype size = m.raw.size() + 2 * qsizetype(m.lines.size()) + 5;
    for (const QByteArray& v : m.values)
        size += v.size();
    for (const Impl::AddedKey& a : m.addedKeys)
        size += a.key.size() + a.value.size() + 3;
    for (const Impl::Section& s : m.sections)
        size += s.newHeader.size() + 4;

    QByteArray out(size + 3, Qt::Uninitialized);
    char* const base = out.data();
    char* p = base + 3;  // room for a BOM, should the text begin with one
    auto put = [&p](QByteArrayView v) {
        // The bytes of a null text (a value written as QString()) have no address, and memcpy takes none,
        // not even for no bytes.
        if (v.isEmpty())
            return;
        std::memcpy(p, v.data(), size_t(v.size()));
        p += v.size();
    };
    auto crlf = [&p] {
        *p++ = '\r';
        *p++ = '\n';
    };
    bool any = false, lastBlank = false;
    auto putLine = [&](const Impl::Line& l) {
        if (l.kind == Impl::Key && l.value >= 0) {
            put(m.keyOf(l));
            *p++ = '=';
            put(m.values[size_t(l.value)]);
        } else {
            put(m.textOfLine(l));
        }
        crlf();
        any = true;
        lastBlank = l.kind == Impl::Other && l.blank;
    };
    auto putAdded = [&](const Impl::Section& s) {
        for (int i : s.added) {
            const Impl::AddedKey& a = m.addedKeys[size_t(i)];
            if (newKeyLines)
                (*newKeyLines)[size_t(i)] = p - base;  // from the start of the buffer; see below
            put(a.key);
            *p++ = '=';
            put(a.value);
            crlf();
            any = true;
            lastBlank = false;
        }
    };
    for (const Impl::Section& s : m.sections) {
        if (s.erased)
            continue;
        if (s.isNew) {
            // A new section goes to the end after one empty line.
            if (any && !lastBlank)
                crlf();
            put(s.newHeader);
            crlf();
            any = true;
            lastBlank = false;
            putAdded(s);
            continue;
        }
        if (s.header >= 0)
            putLine(m.lines[size_t(s.header)]);
        // New keys go behind the last line of the section that is not blank.
        quint32 at = s.first;
        for (quint32 i = s.end; i > s.first; --i) {
            const Impl::Line& l = m.lines[i - 1];
            if (!l.gone && !(l.kind == Impl::Other && l.blank)) {
                at = i;
                break;
            }
        }
        for (quint32 i = s.first; i < s.end; ++i) {
            if (i == at)
                putAdded(s);
            if (!m.lines[i].gone)
                putLine(m.lines[i]);
        }
        if (at == s.end)
            putAdded(s);
    }
    qsizetype from = 3;
    // A text that itself begins with the bytes of a BOM keeps them only behind a BOM of its own.
    if (p - base >= 6 && std::memcmp(base + 3, "\xEF\xBB\xBF", 3) == 0) {
        std::memcpy(base, "\xEF\xBB\xBF", 3);
        from = 0;
    }
    out.truncate(p - base);
    if (from)
        out.remove(0, from);
    if (newKeyLines)
        for (qsizetype& at : *newKeyLines)
            at -= from;
    return out;
}

bool IniRewrite::readText(const QString& fileName, QByteArray& text) { return readWholeFile(fileName, text); }

void IniRewrite::writeText(const QString& fileName, const QByteArray& text)
{
    QString reason;
    // As IniFile::updateFile: a file of the data folder linking outside it is never written through.
    // (A missing folder or a folder of the file's name makes the write fail; the checks that name
    // them are made then, not before every save.)
    if (writeFileAtomically(fileName, text, &reason, appState().dataPath))
        return;
    const QString native = QDir::toNativeSeparators(fileName);
    QFileInfo fi(fileName);
    if (!QFileInfo(fi.absolutePath()).isDir())
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: der Ordner fehlt.").arg(native));
    if (fi.isDir())
        throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, systemErrorText(EISDIR)));
    throw ZError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native, reason));
}

void IniRewrite::updateFile()
{
    if (!d->dirty)
        return;
    writeText(d->fileName, text());
    d->dirty = false;
}

// ---- IniKeyPicker

struct IniKeyPicker::Sections {
    struct Wanted {
        Folded key;
        int slot;
    };
    struct Section {
        Folded name;
        std::vector<Wanted> keys;
    };
    std::vector<Section> list;
};

IniKeyPicker::IniKeyPicker(const std::vector<Key>& keys) : m_sections(std::make_unique<Sections>())
{
    m_count = int(keys.size());
    for (int i = 0; i < m_count; ++i) {
        const Folded sf = fold(QStringView(keys[size_t(i)].section).trimmed());
        auto it = std::find_if(m_sections->list.begin(), m_sections->list.end(), [&](const Sections::Section& s) {
            return s.name.hash == sf.hash && s.name.cps == sf.cps;
        });
        if (it == m_sections->list.end()) {
            m_sections->list.push_back(Sections::Section{sf, {}});
            it = m_sections->list.end() - 1;
        }
        it->keys.push_back(Sections::Wanted{fold(QStringView(keys[size_t(i)].key).trimmed()), i});
    }
}

IniKeyPicker::~IniKeyPicker() = default;

void IniKeyPicker::pick(QByteArrayView data, QString* values, bool* found) const
{
    const auto& list = m_sections->list;
    QVarLengthArray<bool, 8> seen(qsizetype(list.size()), false);
    QVarLengthArray<bool, 64> got(m_count, false);
    int remaining = m_count;
    const Sections::Section* active = nullptr;
    scanLines(data.data(), bomLength(data), data.size(), [&](const Scanned& s) {
        const QByteArrayView line(data.data() + s.start, s.len);
        if (s.kind == Scanned::Header) {
            // Only the first section of a name counts; a later one of the same name is passed over.
            active = nullptr;
            const QByteArrayView name = headerName(line);
            for (size_t j = 0; j < list.size(); ++j) {
                if (matches(name, list[j].name)) {
                    if (!seen[qsizetype(j)]) {
                        seen[qsizetype(j)] = true;
                        active = &list[j];
                    }
                    break;
                }
            }
        } else if (s.kind == Scanned::Key && active) {
            const QByteArrayView k = trimmed(line.first(s.eq));
            const quint32 h = foldedHash(k);
            for (const Sections::Wanted& w : active->keys) {
                if (!got[w.slot] && w.key.hash == h && matches(k, w.key)) {
                    got[w.slot] = true;
                    values[w.slot] = textOf(line.sliced(s.eq + 1));
                    --remaining;
                }
            }
        }
        return remaining > 0;
    });
    if (found)
        for (int i = 0; i < m_count; ++i)
            found[i] = got[i];
}

bool IniKeyPicker::pickFile(const QString& fileName, QString* values, bool* found, QByteArray* buffer,
                            struct stat* opened) const
{
    QByteArray own;
    QByteArray& data = buffer ? *buffer : own;
    if (readWholeFile(fileName, data, opened)) {
        pick(data, values, found);
        return true;
    }
    if (found)
        for (int i = 0; i < m_count; ++i)
            found[i] = false;
    return false;
}
