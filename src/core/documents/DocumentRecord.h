#pragma once
#include "core/documents/DocumentKind.h"
#include "core/documents/EditorControls.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class IniFile;
class IniRepeat;

// The document record: what the editor writes into a calculation's or invoice's record file and
// reads back from it. Besides the store's keys of section "Data" the editor keeps its controls'
// values in sections named after control classes ("TEdit", "TComboBox", "TMemo", "TPanel"), plus
// "Access" and "CalculationSettings".
namespace documents {

// The editor's own fields that the save writes besides the controls.
struct RecordFields {
    DocKind docKind = DocKind::Calculation;
    bool showMaterial = true;
    QString firma, name, partner, adressOne, adressTwo, city, country, eMail, number, salutation;
    QString customerId;
    int state = 1;
    int respite = 14, discount = 3, discountDays = 5;
};

// The EK values of section "Data": the material sum at selling price, net and with VAT, from the text
// of the material sum (M) and of the VAT percent (V).
struct EkValues {
    QString netto, brutto;
};
EkValues ekValues(const QString& materialSum, const QString& vat);

// The state that is saved: the paid bit is added when the payment target reads exactly "0".
int stateForSave(int state, const QString& paymentTarget);

// Writes the record into `file` (SaveFolder + SaveFile) from the fields and the snapshot, in this
// order: row keys cleared, "CalculationSettings", the "TEdit" header keys, "Access", "Data", every
// control of the snapshot in its order, the reminder memo under the kind's key. The file is written
// once and atomically. `fields.state` receives the paid bit when the payment target is "0".
// Throws ZError when the file cannot be read or written (the caller holds the folder lock).
// With `repeat` (kept by the caller from one save of the file to the next) a save that makes the same
// calls as the last one on the text it wrote only puts the changed values in (the same bytes).
void writeDocumentRecord(const QString& file, RecordFields& fields, const ControlSnapshot& controls,
                         const QDateTime& now, IniRepeat* repeat = nullptr);
// The changes of writeDocumentRecord on an INI text that is already open: on an IniRewrite (the
// save: one pass) or on an IniFile (each change on its own); both give the same bytes.
template <class Ini>
void applyDocumentRecord(Ini& ini, RecordFields& fields, const ControlSnapshot& controls, const QDateTime& now);

// The editor's save: waits for the save folder's lock (10 tests, 250 ms apart, then one taking call),
// writes the record and gives the lock back. True when the file was written; false when it was not, and
// then the user has been told once, in one window, that the kind's data were not saved and why: the lock's
// holder (with the lift of a stale lock), the folder that takes no writes or cannot be reached, the error
// while writing, with the system's cause.
// Nothing is written over another's work: under the folder lock the record lock this program holds
// is looked at (RecordLockCheck.h). When another computer holds the record now, or the record file is
// gone (it is never made anew), nothing is written and the user is told so; when the lock had been
// lifted and the record was written since, the user is asked first (without the folder lock), and
// "Nein" writes nothing. A write that the folder lock refused right before it took effect (this computer stood
// still after the look so long that the lock may have been lifted, or it was: FolderLock) is looked at once more
// under a new folder lock; refused again, nothing is written and the user is told why. In these cases `told`
// (when given) is set: the caller says nothing more.
bool SaveDocumentRecord(const QString& saveFolder, const QString& saveFile, RecordFields& fields,
                        const ControlSnapshot& controls, const QDateTime& now, IniRepeat* repeat = nullptr,
                        bool* told = nullptr);

// Leaving the editor without saving, where the record must still change: the document left the
// program (printed, written as a PDF file, handed to the mail program), so the record is to hold what
// the customer was given; or, with nothing gone out, a number that the number button drew goes back.

// What a document showed when it last left the program: the editor's fields and its record view,
// as the save writes them. `fields.state` carries the printed mark and a reminder's own bit.
struct WentOutRecord {
    RecordFields fields;
    ControlSnapshot controls;
};

struct UnsavedLeave {
    QString recordNumber;               // the number the record holds from this editor (found, taken or drawn)
    std::optional<WentOutRecord> wentOut;  // the document as it last went out: written whole
    std::optional<QString> numberBack;  // else: the number it is to hold instead (an empty text: none)
};

// The state bits a document that went out is marked with: printed, and a reminder's own bit.
int outputStateBits(DocKind kind);

// How leaving without saving ended.
struct LeaveOutcome {
    enum Kind {
        Done,       // the record holds what it should (or there was nothing to do)
        Busy,       // another computer holds the folder: its message was shown, nothing was written
        NotStored,  // the folder cannot be reached or written, or the record not read or written
    };
    Kind kind = Done;
    QString reason;  // NotStored: why, in a sentence
};

// Does what `leave` asks of the record SaveFolder + SaveFile, under the folder lock (the editor's
// save wait):
// - `wentOut`: the record is written as the save writes it, from the fields and controls that went
//   out (rows, texts, amounts, address, number, dates, payment target, state), with "LastChanged";
//   whatever the window showed after that is not written.
// - `numberBack`: the number becomes `numberBack` while the record still holds `recordNumber`, and
//   only when no other record of the folder holds `numberBack` or may hold it (a record that cannot be
//   read): else the record keeps its number and the user is told why, so that no two records ever
//   share a number.
// A folder that another computer holds gives its lock message (Busy). A folder that cannot be
// reached or written, a record that is gone (never made anew) or cannot be read or written, and a
// record that another computer holds now (its record lock was lifted meanwhile) give NotStored with
// the reason; nothing is shown then: the caller asks whether to leave anyway. A write refused by the folder lock
// is looked at once more, as the save does. When the lock had been
// lifted and the record was written since, the user is asked first whether to write over it
// ("Nein": NotStored).
LeaveOutcome LeaveDocumentUnsaved(const QString& saveFolder, const QString& saveFile, DocKind kind,
                                  const UnsavedLeave& leave, const QDateTime& now);

// The question on leaving a document that went out without saving: that it is kept as it last went
// out (printed or written as PDF), with its number and the marks it gets (printed; a reminder also
// as the first or second reminder), and that what was changed since is not saved.
QString keptDocumentQuestion(DocKind kind, bool lastPrinted, bool printed, bool pdf, const QString& number);

// The question when leaving without saving could not store what it should (LeaveOutcome::NotStored):
// what could not be stored and why, and whether to leave anyway ("Nein" keeps the window open).
// With `wentOut`, the document (printed and/or written as PDF, with `number`) is not stored as it went
// out; else the drawn number `drawn` could not be given back for `previous`.
QString notStoredQuestion(const LeaveOutcome& outcome, bool wentOut, bool printed, bool pdf, const QString& number,
                          const QString& drawn, const QString& previous);

// One stored position row: its values in the group's reading order (rowFieldNames); an absent value
// means the key is missing and the control keeps its current text. Memo values are unescaped and
// trimmed.
struct StoredRow {
    std::vector<std::optional<QString>> values;
};
// The fields a loader reads, in reading order (name prefixes), with the memo last.
const QStringList& rowFieldNames(RowGroup g);
// The visible stored rows of a group in stored order ("True" rows; other non-empty values are
// dropped); reading stops at the first missing or empty "TPanel" key.
std::vector<StoredRow> loadGroupRows(const IniFile& record, RowGroup g);

// The comment texts: the closing comment (always, empty when missing) and, for a reminder or an order
// confirmation, the stored reminder text when it is not empty (real line breaks CR LF).
struct CommentTexts {
    QString common;
    std::optional<QString> reminder;
};
CommentTexts loadCommentMemos(const IniFile& record, DocKind kind);

}  // namespace documents
