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
// other kinds), the date as yyyyMMdd and the counter of the day as three digits: "R20240517001".

// The value assumed for a record without a document number while the day's counters are collected.
inline const QString NoDocumentNumber = QStringLiteral("D20240517000");

// The id for a new record of a grid whose id column is `column`: one more than the highest integer id
// in rows 1.. (hidden rows too; cells that are no integer are skipped), but at least the row count;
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
bool NumberRecord(const QString& folder, const QString& computer, const QString& id, int kind, QString& number,
                  QDateTime& since, QString& worker);

// The kind letter of document numbers: 0 "A", 1 "R", 2 "M", else empty.
QString documentKindLetter(int kind);

// The next document number of the kind for today (appClock()), from the record files of Folder except
// ExcludeFileName; empty on an unexpected failure. Takes no lock. Only counters of exactly three
// digits count, so a number typed by hand cannot spoil the numbering of the day.
QString GetNextDocumentNumber(const QString& folder, const QString& excludeFileName, int kind);

// The counters of `today` found in Folder's record files, sorted as texts and without repeats.
QStringList CollectTodaysCounters(const QString& folder, const QString& excludeFileName, const QDate& today);

// Text with Fill put in front until it is Width characters long; a longer text is returned unchanged.
QString PadLeft(const QString& text, QChar fill, int width);
