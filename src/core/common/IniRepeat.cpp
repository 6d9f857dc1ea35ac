#include "core/common/IniRepeat.h"

#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/TextUtils.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

using Op = IniRepeatCall;

// A key line of the kept text: the line (without its line end), its "=" and its trimmed name, in bytes
// from the start of the line. `start` (from the start of the text) is only used while a text is
// learnt; after that the image keeps the starts apart (Image::starts).
struct Spot {
    qsizetype start = 0, len = 0, eq = 0, keyStart = 0, keyLen = 0;
    // A key that the last save added to its section (the record's panels, whose section is erased and
    // written anew each time): it takes the last value written, whatever it held.
    bool added = false;
    bool touched = false;  // a write of this save gave it another value than the last save
    std::vector<qint32> writes;  // the writing ops, in order
};

// Nearly every call of a save hands over the very texts of the last save (the editor's control names,
// the section names, unchanged values): those compare by their data alone.
[[gnu::always_inline]] inline bool sameText(const QString& a, const QString& b)
{
    if (a.constData() == b.constData())
        return a.size() == b.size();
    return a.size() == b.size() && a == b;
}

// Copies `n` bytes from `from` to `p` and moves `p` behind them. No bytes, no copy: the bytes of an empty
// text may have no address (a null QByteArray's view), and memcpy takes none, not even for no bytes.
inline void copyOn(char*& p, const char* from, qsizetype n)
{
    if (n <= 0)
        return;
    std::memcpy(p, from, size_t(n));
    p += n;
}

}  // namespace

struct IniRepeat::Image {
    QString fileName;
    QByteArray text;  // the file as the last save left it
    QByteArray spare;  // the room of the text before, for the next one
    std::vector<Op> ops;
    std::vector<Spot> spots;  // by position in the text
    // Where each spot's line starts in the text (apart from the spots: a save moves all behind a
    // changed line, and this is the only part that moves).
    std::vector<qsizetype> starts;
    bool dirty = false;  // the calls change the text even with the same values (IniRewrite::isDirty)
};

IniRepeat::IniRepeat() = default;
IniRepeat::~IniRepeat() = default;

bool IniRepeat::holds(const QString& fileName) const { return d && d->fileName == fileName; }

void IniRepeat::forget() { d.reset(); }

struct IniRepeatWriter::State {
    IniRepeat* repeat = nullptr;
    QString fileName;
    // The short way: the kept image; `failed` once a call differs.
    IniRepeat::Image* image = nullptr;
    bool failed = false;
    // updateFile was called, and what it gave (false also when it threw).
    bool updated = false;
    bool written = false;
    std::vector<qint32> touched;
    // The long way: an IniRewrite, and the calls as they come.
    std::unique_ptr<IniRewrite> rewrite;
    std::vector<Op> ops;

    void changeValue(Op& o, const QString& value);
    QByteArrayView lineOf(qint32 spot) const
    {
        return QByteArrayView(image->text).sliced(image->starts[size_t(spot)], image->spots[size_t(spot)].len);
    }

    void learn(const QByteArray& written);
    void replay();
};

IniRepeatWriter::IniRepeatWriter(const QString& fileName, IniRepeat& repeat) : d(std::make_unique<State>())
{
    d->repeat = &repeat;
    d->fileName = fileName;
    QByteArray& text = repeat.m_readBuffer;
    if (!IniRewrite::readText(fileName, text))
        text.truncate(0);  // a missing file reads as empty
    if (repeat.d && repeat.d->fileName == fileName && repeat.d->text == text) {
        d->image = repeat.d.get();
        m_next = d->image->ops.data();
        m_end = m_next + d->image->ops.size();
        return;
    }
    repeat.forget();
    d->rewrite = std::make_unique<IniRewrite>(fileName, std::move(text));
}

IniRepeatWriter::~IniRepeatWriter()
{
    // A save given up half way has put its values into the kept calls, but not into the file: the
    // next save must not take them for the file's.
    if (d->image && !d->updated)
        d->repeat->forget();
}

IniRepeatCall* IniRepeatWriter::expect(IniRepeatCall::Kind kind, const QString& section, const QString& key) const
{
    if (m_next != m_end && m_next->kind == kind && sameText(m_next->key, key) && sameText(m_next->section, section))
        return m_next++;
    if (d->image) {
        d->failed = true;
        m_next = m_end = nullptr;
    }
    return nullptr;
}

bool IniRepeatWriter::valueExists(const QString& section, const QString& key) const
{
    if (d->image) {
        const Op* o = expect(Op::Exists, section, key);
        return o && o->found;
    }
    Op o{Op::Exists, d->rewrite->valueExists(section, key), -1, section, key, {}, {}};
    d->ops.push_back(std::move(o));
    return d->ops.back().found;
}

QString IniRepeatWriter::readString(const QString& section, const QString& key, const QString& def) const
{
    if (d->image) {
        const Op* o = expect(Op::Read, section, key);
        if (!o || o->spot < 0)
            return def;
        const Spot& s = d->image->spots[size_t(o->spot)];
        return IniRewrite::valueText(d->lineOf(o->spot).sliced(s.eq + 1));
    }
    QString value = d->rewrite->readString(section, key, def);
    const bool found = d->rewrite->lastPlace() >= 0;
    d->ops.push_back(Op{Op::Read, found, -1, section, key, found ? value : QString(), {}});
    return value;
}

void IniRepeatWriter::eraseSection(const QString& section)
{
    if (d->image) {
        expect(Op::Erase, section, {});
        return;
    }
    d->rewrite->eraseSection(section);
    d->ops.push_back(Op{Op::Erase, false, -1, section, {}, {}, {}});
}

void IniRepeatWriter::deleteKey(const QString& section, const QString& key)
{
    if (d->image) {
        expect(Op::Delete, section, key);
        return;
    }
    d->rewrite->deleteKey(section, key);
    d->ops.push_back(Op{Op::Delete, false, -1, section, key, {}, {}});
}

void IniRepeatWriter::State::changeValue(Op& o, const QString& value)
{
    o.value = value;
    Spot& s = image->spots[size_t(o.spot)];
    if (!s.touched) {
        s.touched = true;
        touched.push_back(o.spot);
    }
}

void IniRepeatWriter::writeChanged(const QString& section, const QString& key, const QString& value)
{
    if (d->image) {
        Op* o = expect(Op::Write, section, key);
        if (!o || sameText(o->value, value))
            return;
        o->lines = QString();
        d->changeValue(*o, value);
        return;
    }
    d->rewrite->writeString(section, key, value);
    d->ops.push_back(Op{Op::Write, false, -1, section, key, value, {}});
}

void IniRepeatWriter::writeLinesChanged(const QString& section, const QString& key, const QString& text)
{
    if (d->image) {
        Op* o = expect(Op::Write, section, key);
        if (!o || (!o->lines.isNull() && sameText(o->lines, text)))
            return;
        const QString value = EscapeLineBreaks(text);
        o->lines = text;
        if (!sameText(o->value, value))
            d->changeValue(*o, value);
        return;
    }
    const QString value = EscapeLineBreaks(text);
    d->rewrite->writeString(section, key, value);
    d->ops.push_back(Op{Op::Write, false, -1, section, key, value, text});
}

void IniRepeatWriter::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniRepeatWriter::updateFile()
{
    // Once more without calls in between: nothing left to write (as IniRewrite). After a write that
    // failed, the calls are to be made again on a new writer.
    if (d->updated)
        return d->written;
    d->updated = true;
    if (d->image) {
        // Every call of the last save repeated, and no other.
        if (d->failed || m_next != m_end) {
            d->repeat->forget();
            return false;
        }
        try {
            d->replay();
        } catch (...) {
            d->repeat->forget();  // the file is what it was or unknown: the next save takes the long way
            throw;
        }
        d->written = true;
        return true;
    }
    const bool dirty = d->rewrite->isDirty();
    QByteArray text = d->rewrite->text();
    if (dirty)
        IniRewrite::writeText(d->fileName, text);
    d->written = true;
    d->learn(text);
    return true;
}

// The same calls once more on the text just written; kept when they leave it as it is.
void IniRepeatWriter::State::learn(const QByteArray& written)
{
    auto image = std::make_unique<IniRepeat::Image>();
    std::vector<qint64> places(ops.size(), -1);
    std::vector<qsizetype> newKeyLines;
    try {
        IniRewrite again(fileName, written);
        for (size_t i = 0; i < ops.size(); ++i) {
            const Op& o = ops[i];
            switch (o.kind) {
            case Op::Exists:
                if (again.valueExists(o.section, o.key) != o.found)
                    return;
                break;
            case Op::Read: {
                const QString value = again.readString(o.section, o.key, {});
                if ((again.lastPlace() >= 0) != o.found || value != o.value)
                    return;
                places[i] = again.lastPlace();
                break;
            }
            case Op::Erase:
                again.eraseSection(o.section);
                break;
            case Op::Delete:
                again.deleteKey(o.section, o.key);
                break;
            case Op::Write:
                again.writeString(o.section, o.key, o.value);
                places[i] = again.lastPlace();
                break;
            }
        }
        if (again.text(&newKeyLines) != written)
            return;
        image->dirty = again.isDirty();
        // The lines the calls found, as spots in the order of the text.
        std::unordered_map<qint64, qint32> spotOf;
        for (size_t i = 0; i < ops.size(); ++i) {
            const qint64 place = places[i];
            if ((ops[i].kind != Op::Read && ops[i].kind != Op::Write) || place == -1)
                continue;
            const auto [it, isNew] = spotOf.emplace(place, qint32(image->spots.size()));
            if (!isNew)
                continue;
            Spot s;
            if (place >= 0) {
                const IniRewrite::LineSpan l = again.lineSpan(place);
                s = Spot{l.start, l.len, l.eq, l.keyStart, l.keyLen, false, false, {}};
            } else {
                // A new key's line: its trimmed name, "=", the value.
                s.added = true;
                s.start = newKeyLines[size_t(-2 - place)];
                const qsizetype end = written.indexOf('\r', s.start);
                s.len = (end < 0 ? written.size() : end) - s.start;
                s.eq = written.indexOf('=', s.start) - s.start;
                s.keyLen = s.eq;
            }
            image->spots.push_back(std::move(s));
        }
        std::vector<qint32> order(image->spots.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = qint32(i);
        std::sort(order.begin(), order.end(),
                  [&](qint32 a, qint32 b) { return image->spots[size_t(a)].start < image->spots[size_t(b)].start; });
        std::vector<qint32> rank(order.size());
        std::vector<Spot> sorted;
        sorted.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            Spot& s = image->spots[size_t(order[i])];
            if (!sorted.empty() && sorted.back().start == s.start) {
                // A line read before the calls removed it and wrote it anew is the new key's line: one
                // spot for both, so that the read sees its value after it changed and where it moved.
                if (s.added)
                    sorted.back() = std::move(s);
            } else {
                sorted.push_back(std::move(s));
            }
            rank[size_t(order[i])] = qint32(sorted.size() - 1);
        }
        image->spots = std::move(sorted);
        // A text beginning with the bytes of a BOM keeps them by a rule of its own: never replace there.
        if (!image->spots.empty() && image->spots.front().start < 6)
            return;
        for (size_t i = 0; i < ops.size(); ++i) {
            if (places[i] == -1)
                continue;
            ops[i].spot = rank[size_t(spotOf.at(places[i]))];
            if (ops[i].kind == Op::Write)
                image->spots[size_t(ops[i].spot)].writes.push_back(qint32(i));
        }
    } catch (const ZError&) {
        return;  // a call the IniRewrite refused
    }
    image->starts.reserve(image->spots.size());
    for (const Spot& s : image->spots)
        image->starts.push_back(s.start);
    image->fileName = fileName;
    image->text = written;
    image->ops = std::move(ops);
    repeat->d = std::move(image);
}

// Puts the changed values into the kept text, as IniRewrite would: a line that a write leaves as it is
// stays (see IniRewrite::keepsValue), a changed line becomes its trimmed name, "=", the new value.
void IniRepeatWriter::State::replay()
{
    IniRepeat::Image& im = *image;
    struct Change {
        qint32 spot;
        QByteArray value;
    };
    std::vector<Change> changes;
    bool dirty = im.dirty;
    std::sort(touched.begin(), touched.end());
    for (qint32 t : touched) {
        Spot& s = im.spots[size_t(t)];
        s.touched = false;
        const QByteArrayView old = lineOf(t).sliced(s.eq + 1);
        bool changed = false;
        QByteArray bytes;
        for (qint32 w : s.writes) {
            const QString& v = im.ops[size_t(w)].value;
            if (s.added || changed)
                bytes = IniFile::escapeLineBreaks(v).toUtf8();
            else if (!IniRewrite::keepsValue(old, v, bytes))
                changed = true;
        }
        if (s.added)
            changed = old != QByteArrayView(bytes);
        else
            dirty = dirty || changed;
        if (changed)
            changes.push_back({t, std::move(bytes)});
    }
    ++repeat->m_shortSaves;
    if (!dirty)
        return;
    // Should the write fail, the file is what it was or unknown: the next save takes the long way.
    std::unique_ptr<IniRepeat::Image> kept = std::move(repeat->d);
    if (changes.empty()) {
        // No value changed, but the calls change the text and put it back (a section erased and
        // written anew): IniRewrite writes the same text then, and so does this.
        IniRewrite::writeText(fileName, im.text);
        repeat->d = std::move(kept);
        return;
    }
    qsizetype size = im.text.size();
    for (const Change& c : changes) {
        const Spot& s = im.spots[size_t(c.spot)];
        size += s.keyLen + 1 + c.value.size() - s.len;
    }
    QByteArray& out = im.spare;
    out.resize(size);
    char* p = out.data();
    const char* src = im.text.constData();
    qsizetype from = 0;
    for (const Change& c : changes) {
        const Spot& s = im.spots[size_t(c.spot)];
        const qsizetype start = im.starts[size_t(c.spot)];
        copyOn(p, src + from, start - from);
        copyOn(p, src + start + s.keyStart, s.keyLen);
        *p++ = '=';
        copyOn(p, c.value.constData(), c.value.size());
        from = start + s.len;
    }
    copyOn(p, src + from, im.text.size() - from);
    // The lines behind a changed line move by what it grew; a changed line is its name, "=", the value.
    qsizetype shift = 0;
    size_t next = 0;
    auto move = [&](size_t end) {
        if (shift != 0)
            for (size_t i = next; i < end; ++i)
                im.starts[i] += shift;
        next = end;
    };
    for (const Change& c : changes) {
        move(size_t(c.spot) + 1);
        Spot& s = im.spots[size_t(c.spot)];
        const qsizetype len = s.keyLen + 1 + c.value.size();
        shift += len - s.len;
        s.len = len;
        s.eq = s.keyLen;
        s.keyStart = 0;
    }
    move(im.starts.size());
    IniRewrite::writeText(fileName, out);
    kept->text.swap(out);
    repeat->d = std::move(kept);
}
