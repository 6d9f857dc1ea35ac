#pragma once
#include "core/articles/ArticleEditing.h"

#include <functional>

// The article lists' store on the record files: the article folder of the current company.
class FolderArticleStore : public FolderRecordStore {
public:
    // `folder` gives the article folder of the current company (ending with "/").
    using FolderRecordStore::FolderRecordStore;

    bool write(const QString& id, const QStringList& values, ArticleLockInfo& lock) override;
    // Test and first write under one folder lock: the id goes up while "<id>.INI" exists, so a new
    // article never overwrites one that another list (the other copy of the list, another
    // computer) has stored under the same number.
    bool writeNew(QString& id, const QStringList& values, ArticleLockInfo& lock) override;
};
