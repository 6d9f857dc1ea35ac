#pragma once
#include "core/store/GridLayouts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class IniFile;
class StringGrid;
struct stat;

// Readers that fill a list grid from the record files of one kind.
//
// Under the folder lock: with an empty FileName every record file of the folder ("*.INI", files only,
// not beginning with ".", in the listing's order) goes into one row each, from row 1 on (the grid is
// first cut back to two rows with row 1 emptied); with a FileName (such as "12.INI") only that file is
// read into the existing row StartRow. The id column gets the file name up to its first "."; every
// other column its key, or the layout's default when the key is missing. In the invoice layout the
// three print dates are turned from long dates into short ones; a print date that cannot be turned
// keeps its text. The full read shows the progress dialog with cancel; cancelling keeps the rows read
// so far and is no error.
//
// The result is false when the folder lock was not obtained (the grid untouched; Since and Worker for
// ShowFolderLockMessage), except in a folder that can be read but takes no writes (FolderTrouble.h): that
// is read without the folder lock (each record is a whole file, written by rename), and the user is told
// once, until a folder lock is had there again, why nothing can be changed there now. Errors reading a file are thrown after the progress, the folder lock and
// the cursor are given back; the rows read so far stay.

bool ReadAllArticleData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                        QString& worker);
bool ReadAllCustomerData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                         QString& worker);
bool ReadAllCalculationData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                            QString& worker, const QString& fileName = QString(), int startRow = 1);
bool ReadAllMeasuringData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                          QString& worker, const QString& fileName = QString(), int startRow = 1);
bool ReadAllInvoiceData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                        QString& worker, const QString& fileName = QString(), int startRow = 1);

// What a list's full reads found in the record files of its folder, so that its next full read opens
// again only the files that may have changed: one whose listing, identity, size and times are those of
// the version read, and whose times lay at least two seconds (the coarsest time step of a file system)
// before that read, as the file system's own clock gave its moment, gives the row read then; every other
// file is read (RecordReaders.cpp says why this never shows a stale row). It belongs to one list; a full
// read of another folder or kind starts it afresh.
class RecordReadCache {
public:
    RecordReadCache();
    ~RecordReadCache();
    RecordReadCache(const RecordReadCache&) = delete;
    RecordReadCache& operator=(const RecordReadCache&) = delete;
    void clear();

    struct Data;
    std::unique_ptr<Data> d;
};

// The reader of every kind (the five above call it). With a cache, a full read takes what the cache's
// last full read found of the files that are unchanged since, and keeps what it finds for the next one;
// a one-file read (fileName given) reads the file and leaves the cache as it is.
bool ReadRecords(RecordKind kind, const QString& folder, StringGrid& grid, const QString& computer,
                 QDateTime& since, QString& worker, const QString& fileName = QString(), int startRow = 1,
                 RecordReadCache* cache = nullptr);

// Test seam: every status the readers take of a record file or of its folder passes through `hook` (a
// test rounds its times to whole seconds, as a file system with one-second times gives them). Empty: as
// the system gives them.
void setRecordStatHook(std::function<void(struct stat&)> hook);

// The record file names of a folder as the readers and the numbering see them: "*.INI" (this case),
// files only, not beginning with ".", in the listing's order. An unreadable folder gives none.
QStringList recordFileNames(const QString& folder);

// The state bits a record stores ([TEdit] "State"), or nothing when it stores none or no whole number.
std::optional<int> storedStateBits(const IniFile& record);
