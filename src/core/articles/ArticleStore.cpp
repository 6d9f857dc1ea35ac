#include "core/articles/ArticleStore.h"

#include "core/common/IniFile.h"
#include "core/common/SafePath.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordWriters.h"

#include <QFileInfo>

namespace {

const QString kIni = QStringLiteral(".INI");

void setLock(ArticleLockInfo& lock, const QString& folder, const QString& worker, const QDateTime& since)
{
    lock.folder = folder;
    lock.worker = worker;
    lock.since = since;
}

} // namespace

FolderArticleStore::FolderArticleStore(std::function<QString()> folder) : m_folder(std::move(folder)) {}

QString FolderArticleStore::folder() const
{
    return m_folder();
}

bool FolderArticleStore::write(const QString& id, const QStringList& values, ArticleLockInfo& lock)
{
    const QString f = folder();
    QDateTime since;
    QString worker;
    const bool ok = WriteArticleRecord(values[ColArticleName], values[ColArticleNetto], values[ColArticleUST],
                                       values[ColArticleBrutto], values[ColArticleRemark],
                                       values[ColArticleLastChanged], id, f, GetLocalComputerName(), since, worker);
    setLock(lock, f, worker, since);
    return ok;
}

bool FolderArticleStore::writeNew(QString& id, const QStringList& values, ArticleLockInfo& lock)
{
    const QString f = folder();
    bool ok = false;
    qlonglong n = checkedPathPart(id).section(QLatin1Char('.'), 0, 0).toLongLong(&ok);
    if (!ok || n < 1)
        n = 1;
    QDateTime since;
    QString worker;
    const bool held = underFolderLock(f, GetLocalComputerName(), since, worker, [&] {
        while (QFileInfo::exists(f + QString::number(n) + kIni))
            ++n;
        const QString candidate = QString::number(n);
        IniFile ini(f + candidate + kIni, IniFile::Mode::Cached);
        const QString data = QStringLiteral("Data");
        const char* const keys[] = {"Name", "Netto", "UST", "Brutto", "Remark", "LastChanged"};
        for (int c = ColArticleName; c <= ColArticleLastChanged; ++c)
            ini.writeString(data, QLatin1String(keys[c]), values[c]);
        ini.updateFile();
        id = candidate;
        return true;
    });
    setLock(lock, f, worker, since);
    return held;
}

bool FolderArticleStore::remove(const QString& id, ArticleLockInfo& lock)
{
    const QString f = folder();
    QDateTime since;
    QString worker;
    const bool ok = DeleteRecordFile(id, f, GetLocalComputerName(), since, worker);
    setLock(lock, f, worker, since);
    return ok;
}

void FolderArticleStore::showFolderLockMessage(const ArticleLockInfo& lock)
{
    ShowFolderLockMessage(lock.folder, lock.worker, lock.since);
}
