#pragma once
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// A document record that another computer wrote while this program's record lock was lifted: this
// program's save is merged into it (IniMerge.h), never written over it. The parts are those the user
// knows: the rows with the keys that count and sum them ("Positionen") are one part, as are the address
// ("Anschrift"), the remark ("Bemerkung"), the payment target ("Zahlungsziel") and so on; "State" is
// merged bit by bit. Facts the other computer recorded are never undone: its printed and reminder marks
// and a payment (the paid bit with "PayedValue" and "PaymentDate") stay, and a number that went out with
// a document printed there stays on the record with its date.
namespace documents {

struct RecordMerge {
    QByteArray text;             // the record with this program's changes beside the other computer's
    QStringList collided;        // the parts both changed, each its own way (units, see partName)
    QStringList otherChanged;    // the parts the other computer changed (units), facts aside
    bool paid = false;           // the other computer recorded a payment
    bool printed = false;        // ... printed the document
    bool reminded = false;       // ... marked a reminder
    QString lastChanged;         // the record's "LastChanged" as the other computer left it
};

// Merges this program's record `mine` (its save made on `base`, the record as it last read or wrote it)
// into `theirs`, the record as it is now. `mineWins`: parts (units) where this program's version
// replaces the other's (the user's "Ja").
RecordMerge mergeDocumentRecord(const QByteArray& base, const QByteArray& mine, const QByteArray& theirs,
                                const QSet<QString>& mineWins = {});

// The part of a unit in the user's words ("Positionen", "Bemerkung", ...).
QString partName(const QString& unit);
// The parts of units, each once, in their order, joined with commas and "und".
QString partList(const QStringList& units);

// The one sentence after a merge without a collision: what the other computer changed, and that this
// program's changes were stored beside it. `what` names the record ("Das Dokument „R…“").
QString mergedMessage(const RecordMerge& merge, const QString& what);

// The question when both changed the same parts: which parts, when the record was changed, and that
// "Ja" drops the other computer's version of exactly these parts. `doWhat` is the question proper, `onNo`
// what "Nein" does.
QString collisionQuestion(const RecordMerge& merge, const QString& lockPath, const QString& what,
                          const QString& doWhat, const QString& onNo);

// The record's name for the user: "Das Dokument „<number>“" or "Das Dokument" without a number.
QString documentName(const QByteArray& record);

}  // namespace documents
