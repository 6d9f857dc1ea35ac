#pragma once
#include "core/customers/CustomerEditing.h"

#include <functional>

class StringGrid;

// The customers tab's store on the record files: the customer folder of the current company.
class FolderCustomerStore : public FolderRecordStore {
public:
    // `folder` gives the customer folder of the current company (ending with "/").
    using FolderRecordStore::FolderRecordStore;

    bool write(const QString& id, const QStringList& values, CustomerLockInfo& lock) override;
    bool writeNew(QString& id, const QStringList& values, CustomerLockInfo& lock) override;
};

// Whether `grid` holds a row for every record file of `folder` (ids in column `idCol`). A folder
// that cannot be listed, or a record that is missing from the grid (a read that met the folder lock,
// was cancelled or was overtaken by another computer), makes it false; `lock` then names the folder
// and the holder of its folder lock, if any.
bool gridHoldsEveryRecord(const StringGrid& grid, int idCol, const QString& folder, CustomerLockInfo& lock);
