#pragma once
#include "core/store/OwnLocks.h"

#include <QDateTime>
#include <QString>

// Before this program writes a record whose lock it holds: is that lock still its own? A user of another
// computer may have lifted it meanwhile (OwnLocks.h). The look is made under the folder lock that the
// write takes anyway: a record lock's lift and every record lock's taking hold the folder lock as well,
// so the look and the write are one step.
struct RecordLockCheck {
    enum Kind {
        Free,     // no lock of this program guards the record: written as ever
        Own,      // the lock holds what this program wrote: written as ever
        Changed,  // the lock was lifted and is this program's again, but the record was written since this
                  // program last read or wrote it (its bytes differ): this program's work is merged into it
        Taken,    // another computer holds the record now: nothing is written
    };
    Kind kind = Free;
    QString lockPath;
    QString worker;             // Taken: who holds it now, and since when
    QDateTime since;
    ownlocks::RecordContent seen;  // Changed: the record as this program last read or wrote it (the merge's base)
    ownlocks::RecordContent now;   // Changed: the record as it is now
};

// Looks at the lock of the record `recordPath` (folder + id + ".INI"), while the caller holds the folder
// lock. A lock that is gone (lifted, and nobody took the record since) is taken again in this computer's
// name, and the bracket that gives it back later gives back that one. Throws ZError when the lock cannot
// be read or taken again.
RecordLockCheck checkRecordLock(const QString& recordPath);

// For the writers that ask nobody (a payment, a measurement, a document number, the deletion of a record):
// throws ZError with the German text when the record is Taken or Changed.
void requireOwnRecordLock(const QString& recordPath, bool deleting = false);

// "Der Rechner "…" blockiert die Datei "….BLK" seit …: die Blockierung dieses Rechners wurde inzwischen
// aufgehoben." (Taken)
QString recordTakenText(const RecordLockCheck& check);
// That the lock was lifted and the record written since, probably on another computer. (Changed)
QString recordChangedText(const QString& recordPath);
// That the record file is not there any more (deleted, or its folder cannot be reached).
QString recordGoneText(const QString& recordPath);
