/*
 * Carries out the three-way merge. The three texts become in-memory IniFiles with empty file
 * names, so none is written to disk. Every key is gathered once, in the order theirs, mine, base,
 * and grouped into units. Keys with an own rule are settled at once in `theirs`; every other unit
 * is then, in first-seen order, taken from mine, left alone or reported as a collision. `theirs`
 * thus collects the result.
 */
#include "core/common/IniMerge.h"
#include "core/common/IniFile.h"

#include <QHash>

#include <vector>

namespace inimerge {

namespace {

struct KeyOf {
    QString section, key;
};

Value valueOf(const IniFile& ini, const KeyOf& k)
{
    if (!ini.valueExists(k.section, k.key))
        return std::nullopt;
    return ini.readString(k.section, k.key, QString());
}

// Trimmed, case-folded pair joined by a line feed, matching IniFile's lookup. A name read from a
// line cannot hold a line end, so two different pairs never fold to the same text.
QString folded(const QString& section, const QString& key)
{
    return section.trimmed().toCaseFolded() + QLatin1Char('\n') + key.trimmed().toCaseFolded();
}

}  // namespace

QString keyUnit(const QString& section, const QString& key) { return section + QLatin1Char('/') + key; }

bool mergeBits(const Value& base, const Value& mine, const Value& theirs, int keep, Value& merged)
{
    bool okB = false, okM = false, okT = false;
    // A missing value leaves its flag false, so any missing key falls back to the usual rule.
    const int b = base ? base->trimmed().toInt(&okB) : 0;
    const int m = mine ? mine->trimmed().toInt(&okM) : 0;
    const int t = theirs ? theirs->trimmed().toInt(&okT) : 0;
    if (!okB || !okM || !okT)
        return false;
    const int mineChanged = b ^ m;
    // Example: base 5, mine 4, theirs 7, keep 0 gives mineChanged 1, so bits = 0 | 6 = 6. With
    // keep 1, bit 0 of theirs is kept and the result is 7.
    const int bits = ((m & mineChanged) | (t & ~mineChanged)) | (t & keep);
    // When the bits equal the file's, its own text stays as written (spaces, leading zeros).
    merged = bits == t ? theirs : Value(QString::number(bits));
    return true;
}

Result merge(const QByteArray& baseText, const QByteArray& mineText, const QByteArray& theirsText, const Rules& rules)
{
    const IniFile base(QString(), baseText);
    const IniFile mine(QString(), mineText);
    IniFile theirs(QString(), theirsText);

    // Every key of the three texts once, in the file's order, then this program's new ones.
    std::vector<KeyOf> keys;
    QSet<QString> seen;
    // Going through theirs first fixes the file's key order and spelling; mine's new keys follow.
    for (const IniFile* ini : {static_cast<const IniFile*>(&theirs), &mine, &base})
        for (const QString& section : ini->readSections())
            for (const QString& key : ini->readSection(section))
                if (!seen.contains(folded(section, key))) {
                    seen.insert(folded(section, key));
                    keys.push_back({section, key});
                }

    struct Unit {
        std::vector<KeyOf> keys;
        bool mineChanged = false, theirsChanged = false, same = true;
    };
    QStringList order;
    QHash<QString, Unit> units;
    Result r;
    for (const KeyOf& k : keys) {
        const Value b = valueOf(base, k), m = valueOf(mine, k), t = valueOf(theirs, k);
        Value own;
        // An own-rule key counts as its own unit for theirsChanged, whatever unitOf would say.
        if (rules.ownRule && rules.ownRule(k.section, k.key, b, m, t, own)) {
            if (t != b)
                r.theirsChanged << keyUnit(k.section, k.key);
            if (own != t) {
                if (own)
                    theirs.writeString(k.section, k.key, *own);
                else
                    theirs.deleteKey(k.section, k.key);
            }
            continue;
        }
        QString name = rules.unitOf ? rules.unitOf(k.section, k.key) : QString();
        if (name.isEmpty())
            name = keyUnit(k.section, k.key);
        auto it = units.find(name);
        if (it == units.end()) {
            order << name;
            it = units.insert(name, Unit());
        }
        it->keys.push_back(k);
        it->mineChanged |= m != b;
        it->theirsChanged |= t != b;
        it->same &= m == t;
    }

    for (const QString& name : std::as_const(order)) {
        const Unit& u = units[name];
        if (u.theirsChanged)
            r.theirsChanged << name;
        // Nothing to do when mine left the unit alone or ended where theirs already is.
        if (!u.mineChanged || u.same)
            continue;
        if (u.theirsChanged) {
            if (rules.theirsWin.contains(name))
                continue;
            if (!rules.mineWins.contains(name)) {
                r.collided << name;
                continue;
            }
        }
        r.mineTaken << name;
        for (const KeyOf& k : u.keys) {
            const Value m = valueOf(mine, k);
            if (m)
                theirs.writeString(k.section, k.key, *m);
            else
                theirs.deleteKey(k.section, k.key);
        }
    }
    // An untouched file gives back its exact bytes, BOM and LF line ends included, which
    // serialize() would rewrite.
    r.text = theirs.isDirty() ? theirs.serialize() : theirsText;
    return r;
}

}  // namespace inimerge
