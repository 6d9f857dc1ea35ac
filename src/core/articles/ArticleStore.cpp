/*
 * Writes article records into the article folder, handing the detail values to the record writers
 * by their column constants.
 */
#include "core/articles/ArticleStore.h"

#include "core/common/IniFile.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

bool FolderArticleStore::write(const QString& id, const QStringList& values, ArticleLockInfo& lock)
{
    // runWriter supplies the file, computer, lock time and worker. The values are picked by the
    // article column constants, so the list must be in that column order.
    return runWriter([&](const QString& f, const QString& computer, QDateTime& since, QString& worker) {
        return WriteArticleRecord(values[ColArticleName], values[ColArticleNetto], values[ColArticleUST],
                                  values[ColArticleBrutto], values[ColArticleRemark], values[ColArticleLastChanged],
                                  id, f, computer, since, worker);
    }, lock);
}

bool FolderArticleStore::writeNew(QString& id, const QStringList& values, ArticleLockInfo& lock)
{
    return writeNewRecordFile(folder(), id, [&](IniFile& ini) {
        // The keys of the article layout, in the writer's order.
        int count = 0;
        // The layout table is indexed by the same column constants, so each value goes under its
        // layout section and key.
        const LayoutColumn* cols = layoutColumns(RecordKind::Article, count);
        for (int c = ColArticleName; c <= ColArticleLastChanged; ++c)
            ini.writeString(QString::fromLatin1(cols[c].section), QString::fromLatin1(cols[c].key), values[c]);
    }, lock);
}
