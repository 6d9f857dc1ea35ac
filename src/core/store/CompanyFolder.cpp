/*
 * Makes a company's folder below "DataBase/" in a data folder, either directly with
 * makeCompanyFolder or with offerCompanyFolder after asking the user once per folder while the
 * program runs. companyFolderQuestion builds the question text. Both functions refuse a company
 * name checkedPathPart rejects and leave the data folder itself alone. The offer also stays away
 * from company folders that held a folder lock earlier and from data folders this process cannot
 * write.
 */
#include "core/store/CompanyFolder.h"
#include "core/common/SafePath.h"
#include "core/common/UiPorts.h"
#include "core/store/FolderTrouble.h"
#include "core/store/LockFiles.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <unistd.h>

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
    // An existing folder counts as success before the data folder is tested at all.
    if (lockfiles::isFolder(folder))
        return true;
    if (!lockfiles::isFolder(root))
        return false;
    // At start-up, an empty data folder, counting hidden and system entries, is taken for an
    // unmounted share and left untouched.
    if (atStartUp && QDir(root).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return false;
    return lockfiles::makeFolders(folder);
}

QString companyFolderQuestion(const QString& dataPath, const QString& company)
{
    const QString root = withTrailingSlash(dataPath);
    return QStringLiteral("Im Datenordner \"%1\" gibt es keinen Ordner der Firma \"%2\". Soll er angelegt werden "
                          "(\"%3\")?\r\n\r\nAntworten Sie mit „Nein“, wenn der Datenordner auf einem Netzlaufwerk "
                          "liegt, das gerade nicht verbunden ist: sonst werden die Daten auf diesem Rechner gespeichert "
                          "statt auf dem Netzlaufwerk.")
        .arg(root, company, root + QStringLiteral("DataBase/") + company + QLatin1Char('/'));
}

bool offerCompanyFolder(const QString& dataPath, const QString& company, int* errorNumber, bool* asked)
{
    if (asked)
        *asked = false;
    if (dataPath.isEmpty() || company.isEmpty())
        return false;
    const QString root = withTrailingSlash(dataPath);
    QString folder;
    try {
        folder = root + QStringLiteral("DataBase/") + checkedPathPart(company);
    } catch (const std::exception&) {
        return false;
    }
    if (lockfiles::isFolder(folder))
        return true;
    // Not offered where it was there while the program ran (a share that dropped leaves an empty mount
    // point: nothing is made there), nor in a data folder this program may not write.
    if (folderLockHadIn(folder) || !lockfiles::isFolder(root)
        || ::access(QFile::encodeName(root).constData(), W_OK) != 0)
        return false;
    // Shared by all calls and threads under the mutex. A folder enters the set before the question
    // is shown, so it is asked at most once per run, even if the user answers "Nein" or another
    // thread reaches the same folder meanwhile.
    static QMutex mutex;
    static QSet<QString> offered;
    {
        QMutexLocker locker(&mutex);
        if (offered.contains(folder))
            return false;
        offered.insert(folder);
    }
    if (asked)
        *asked = true;
    // A "Nein" answer returns false and leaves errorNumber untouched.
    if (!ui::messages().ask(companyFolderQuestion(dataPath, company)))
        return false;
    return lockfiles::makeFolders(folder, errorNumber);
}
