#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A three-way merge of one INI file: the text as this program last read or wrote it (`base`), the text
// this program would write now (`mine`: its changes made on `base`) and the text the file holds now
// (`theirs`: written by someone else meanwhile). Keys are compared by their stored text; a missing key
// is a value of its own.
//
// Keys are merged in units: a unit is one key, or several keys that the caller ties together (a
// document's rows with the keys that count them). A unit this program did not change keeps the file's
// version; a unit only this program changed takes its version (every key of it, a key it removed is
// removed); a unit both changed to the same values stays; a unit both changed each its own way collides:
// the file's version stays, unless the caller lets this program's version win there (the user's "Ja").
// Keys with a rule of their own (a field of bits merged bit by bit, a time stamp of the last change) never
// collide. The result is the file's text with this program's changes put in: every line it did not touch
// stays as it is, a new key goes to the end of its section.
namespace inimerge {

using Value = std::optional<QString>;  // a key's stored text; none: the key is missing

struct Rules {
    // The unit a key belongs to; an empty text: the key alone.
    std::function<QString(const QString& section, const QString& key)> unitOf;
    // A key with a rule of its own: true with `merged` set (none: the key is removed); false: the usual rule.
    std::function<bool(const QString& section, const QString& key, const Value& base, const Value& mine,
                       const Value& theirs, Value& merged)>
        ownRule;
    QSet<QString> theirsWin;  // units that keep the file's version whatever this program changed
    QSet<QString> mineWins;   // units where this program's version replaces the file's on a collision
};

struct Result {
    QByteArray text;            // the file's text with this program's changes
    QStringList collided;       // units both changed each its own way (mineWins left out), in file order
    QStringList theirsChanged;  // units the file changed against `base` (own-rule keys as their own unit)
    QStringList mineTaken;      // units whose version this program's now is
};

// The unit name of a key alone (the rules' unitOf gave an empty text).
QString keyUnit(const QString& section, const QString& key);

// Merges as described above; throws ZError when a text cannot be taken as INI (never: every text can).
Result merge(const QByteArray& base, const QByteArray& mine, const QByteArray& theirs, const Rules& rules);

// A field of bits (a decimal text) merged bit by bit: each bit this program changed takes its value, every
// other bit the file's; `keep` bits set in the file are never cleared. False when a value is no whole
// number (then the usual rule applies).
bool mergeBits(const Value& base, const Value& mine, const Value& theirs, int keep, Value& merged);

}  // namespace inimerge
