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
// shows the lock message when it was not obtained, writes the record and gives the lock back.
// True when the file was written; false after the lock message or on any error while writing (no
// message here: the caller shows the kind's save-failure message).
bool SaveDocumentRecord(const QString& saveFolder, const QString& saveFile, RecordFields& fields,
                        const ControlSnapshot& controls, const QDateTime& now, IniRepeat* repeat = nullptr);

// Leaving the editor without saving, where the record must still change: a number that the number
// button drew goes back, or the document has left the program (printed, written as a PDF file, handed
// to the mail program) and is kept with what went out.
struct UnsavedLeave {
    QString recordNumber;               // the number the record holds from this editor (found, taken or drawn)
    std::optional<QString> numberBack;  // the number it is to hold instead (an empty text: none)
    bool output = false;                // the document has left the program
    QString printDate;                  // the print date that went out (with `output`)
    int respite = -1;                   // the payment target in days that went out (with `output`; < 0: none)
    int state = 1;                      // the editor's state bits, for a record that stores none
};

// The state bits a document that went out is marked with: printed, and a reminder's own bit.
int outputStateBits(DocKind kind);

// Does what `leave` asks of the record SaveFolder + SaveFile, under the folder lock (the editor's
// save wait): the number becomes `numberBack` while the record still holds `recordNumber`, and only
// when no other record of the folder holds `numberBack` (else the record keeps its number and the user
// is told, so that no two records ever share a number); with `output` the record gets the state bits
// of outputStateBits, the kind's print date, the payment target ("Respite", which the reminder lists
// count from the print date) and "LastChanged", and keeps its number. Nothing else of the window is
// written. False after the folder-lock message when the lock was not had (nothing
// written); ZError when the record cannot be read or written.
bool LeaveDocumentUnsaved(const QString& saveFolder, const QString& saveFile, DocKind kind, const UnsavedLeave& leave,
                          const QDateTime& now);

// The question on leaving a document that went out without saving: what happened to it, that it is
// kept with its number and the printed mark, and that the other changes are not saved.
QString keptDocumentQuestion(bool printed, bool pdf, const QString& number);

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
