#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class StringGrid;

// Record ids and document numbers.
//
// A record id is a decimal number naming the record file (id + ".INI"). A document number is a kind
// letter ("A" calculation/offer/order confirmation, "R" invoice/reminder, "M" measurement, none for
// other kinds), the date as yyyyMMdd and the counter of the day, at least three digits: "R20240517001",
// and after the 999th of a day "R202405171000", "R202405171001" and so on.

// Record ids lie between 1 and MaxRecordId (below 2^53, so that every id is exact in any number type);
// an id in a list from MaxRecordId on, or a negative one, counts as no id, so that the next id stays
// within the range and can never overflow.
constexpr qint64 MaxRecordId = (qint64(1) << 53) - 1;

// The value assumed for a record without a document number while the day's counters are collected.
inline const QString NoDocumentNumber = QStringLiteral("D20240517000");

// The id for a new record of a grid whose id column is `column`: one more than the highest integer id
// in rows 1.. (hidden rows too; cells that are no integer or lie outside 0..MaxRecordId - 1 are skipped), but at least the row count;
// "1" for a grid of two rows without any id.
QString GetNextGridNumber(const StringGrid& grid, int column);

// GetNextGridNumber raised while Folder + id + ".INI" exists, so that a stale list can never hand out
// the id of a record that another computer has written meanwhile. For every kind.
QString GetNextRecordId(const StringGrid& grid, int column, const QString& folder);

// A new record of its own for this computer: GetNextRecordId, and then the record file is created
// exclusively with [Data] "CreateDate" = now (complete or not at all), the id raised while another
// computer was quicker. Several computers adding at once thus never share an id. The creating writers
// (CreateCalculationRecord, CreateInvoiceRecord, WriteMeasuringRecord) fill the record afterwards and
// keep its "CreateDate". Throws ZError when the folder cannot be written.
QString ClaimNewRecordId(const StringGrid& grid, int column, const QString& folder);

// Gives record `id` its document number under the folder lock: the one it has ("TEdit"
// "OrderNumber"), or else GetNextDocumentNumber(folder, id + ".INI", kind), which is written into the
// record. Numbering under the folder lock keeps two computers from taking the same number. False when
// the folder lock was not obtained (Since and Worker as for ShowFolderLockMessage); ZError when the
// record cannot be read or written or no number can be made.
// With drawNew the record gets the day's next number even when it has one (the editor's number button).
// A number that went out (printed, written as PDF, mailed) is never freed for another document: while
// the record is marked printed ("TEdit" "State" with the printed bit), or `wentOut` says that its number
// left the program in the editor, the record's own number counts when the next one is found, so that
// the new number lies above it.
bool NumberRecord(const QString& folder, const QString& computer, const QString& id, int kind, QString& number,
                  QDateTime& since, QString& worker, bool drawNew = false, bool wentOut = false);

// The number for the document of record Folder + FileName (id + ".INI") as the document editor takes
// it: NumberRecord under the folder lock, written into the record at once (without a record file yet,
// it is computed under the lock). When the folder lock is not had, the user gets the folder-lock
// message (ShowFolderLockMessage) and may try again; the result is then empty and nothing is written:
// a number is never made without the lock. ZError as NumberRecord.
QString TakeDocumentNumber(const QString& folder, const QString& fileName, int kind, bool drawNew,
                           bool wentOut = false);

// Who holds Number as its document number ("TEdit" "OrderNumber", the same text) among the record
// files of Folder other than ExcludeFileName: nobody, a record (named by its file), or nobody known
// because a record file cannot be read (named by its file): such a file may hold it. Takes no lock:
// the caller holds the folder lock while it decides on the answer.
struct DocumentNumberHolder {
    enum Kind { Nobody, Record, Unreadable };
    Kind kind = Nobody;
    QString fileName;  // Record, Unreadable: the file's name in Folder
};
DocumentNumberHolder FindDocumentNumberHolder(const QString& folder, const QString& excludeFileName,
                                              const QString& number);

// The kind letter of document numbers: 0 "A", 1 "R", 2 "M", else empty.
QString documentKindLetter(int kind);

// The next document number of the kind for today (appClock()), from the record files of Folder except
// ExcludeFileName; empty on an unexpected failure. Takes no lock (NumberRecord takes it). Counters of
// three to MaxCounterDigits digits count, by their value, so that numbering goes on past 999 while a
// longer text typed by hand cannot spoil the numbering of the day. A record file that cannot be read
// may hold any number: no number is made then, and the ZError names the file (CollectTodaysCounters).
QString GetNextDocumentNumber(const QString& folder, const QString& excludeFileName, int kind);

constexpr int MaxCounterDigits = 9;

// The counters of `today` found in Folder's record files, sorted by value and without repeats, each
// as at least three digits ("001", "999", "1000"). Throws ZError naming the first record file that
// cannot be read (its number is unknown, so the next number cannot be known either).
QStringList CollectTodaysCounters(const QString& folder, const QString& excludeFileName, const QDate& today);

// Text with Fill put in front until it is Width characters long; a longer text is returned unchanged.
QString PadLeft(const QString& text, QChar fill, int width);
