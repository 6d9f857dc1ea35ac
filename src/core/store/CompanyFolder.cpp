#include "core/store/CompanyFolder.h"
#include "core/common/SafePath.h"
#include "core/store/LockFiles.h"

#include <QDir>

#include <exception>

bool makeCompanyFolder(const QString& dataPath, const QString& company, bool atStartUp)
{
    if (dataPath.isEmpty() || company.isEmpty())
        return false;
    const QString root = withTrailingSlash(dataPath);
    QString folder;
    try {
        folder = root + QStringLiteral("DataBase/") + checkedPathPart(company);
    } catch (const std::exception&) {
        return false;  // no safe folder name: nothing is made
    }
    if (lockfiles::isFolder(folder))
        return true;
    if (!lockfiles::isFolder(root))
        return false;
    if (atStartUp && QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return false;
    return lockfiles::makeFolders(folder);
}
