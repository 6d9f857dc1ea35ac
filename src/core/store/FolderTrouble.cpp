/*
 * Keeps a process-wide record, under one mutex, of trouble met with record folders and of what the
 * user has already been told. noteFolderTrouble stores the latest trouble per record folder.
 * tellFolderTroubleNow answers true only the first time for a given scope, kind and error code.
 * noteFolderWorks clears both for a folder that works again and remembers its company folder for
 * folderLockHadIn. recordFolderParts splits a path of the form data folder + "DataBase/" + company
 * + "/" + record, and the text functions turn a trouble into German messages.
 */
#include "core/store/FolderTrouble.h"
#include "core/common/Error.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace {

const QChar DQ = QLatin1Char('"');

// All three collections are read and changed only while mutex is held.
struct Registry {
    QMutex mutex;
    QHash<QString, FolderTrouble> noted;  // by record folder
    QSet<QString> told;                   // the folder told of + "|" + kind + "|" + error
    QSet<QString> workedIn;               // company folders in which a folder lock was had
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Trailing slashes are dropped first, so "/d/DataBase/A/R1/" and "/d/DataBase/A/R1" both give
// "/d/DataBase/A/". A text without a slash gives an empty text.
QString parentOf(const QString& folder)
{
    QString p = folder;
    while (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : p.left(slash + 1);
}

// What a telling covers: the company folder the record folder lies in (a full disk, a share gone: every
// list of the company), except for a missing company folder, which each list tells once.
QString toldKey(const QString& folder, const FolderTrouble& t)
{
    // For a full disk in "/d/DataBase/A/R1", the key is "/d/DataBase/A/|kind|error", so every
    // record folder of company A shares it. A missing company folder keys on the record folder
    // itself.
    const QString scope = t.kind == FolderTrouble::Kind::CompanyFolderMissing ? folder : parentOf(folder);
    return scope + QLatin1Char('|') + QString::number(int(t.kind)) + QLatin1Char('|') + QString::number(t.error);
}

QString quoted(const QString& s) { return DQ + s + DQ; }

QString withSlash(const QString& folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

} // namespace

RecordFolderParts recordFolderParts(const QString& folder)
{
    RecordFolderParts parts;
    const QString company = parentOf(folder);
    const QString dataBase = parentOf(company);
    // All parts stay empty unless the folder lies two levels below a folder named "DataBase".
    if (company.isEmpty() || !dataBase.endsWith(QLatin1String("/DataBase/")))
        return parts;
    parts.companyFolder = company;
    // The name is the company folder without the "DataBase/" prefix and the trailing slash:
    // "/d/DataBase/A/" gives "A", and the data folder becomes "/d/".
    parts.company = company.mid(dataBase.size(), company.size() - dataBase.size() - 1);
    parts.dataFolder = parentOf(dataBase);
    return parts;
}

void noteFolderTrouble(const QString& folder, const FolderTrouble& trouble)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    r.noted.insert(folder, trouble);
}

void noteFolderWorks(const QString& folder)
{
    Registry& r = registry();
    const QString company = parentOf(folder);
    QMutexLocker locker(&r.mutex);
    if (!r.workedIn.contains(company))
        r.workedIn.insert(company);
    // When nothing has been noted or told, there is nothing to clear.
    if (r.noted.isEmpty() && r.told.isEmpty())
        return;
    r.noted.remove(folder);
    // Every told key starting with the company folder goes, so once a share is back, each trouble
    // of that company may be told again. The trailing slash of company keeps "A/" from matching
    // "AB/".
    for (auto it = r.told.begin(); it != r.told.end();)
        it = it->startsWith(company) ? r.told.erase(it) : std::next(it);
}

bool folderLockHadIn(const QString& companyFolder)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // The caller may pass the company folder with or without its trailing slash; workedIn holds
    // the form parentOf gives, which ends with "/".
    return r.workedIn.contains(withSlash(companyFolder));
}

FolderTrouble notedFolderTrouble(const QString& folder)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    // Gives a default-constructed FolderTrouble when nothing is noted for the folder.
    return r.noted.value(folder);
}

bool tellFolderTroubleNow(const QString& folder, const FolderTrouble& trouble)
{
    Registry& r = registry();
    QMutexLocker locker(&r.mutex);
    const QString key = toldKey(folder, trouble);
    // The test and the insert happen under one lock, so when two threads tell the same trouble,
    // only one gets true.
    if (r.told.contains(key))
        return false;
    r.told.insert(key);
    return true;
}

QString folderTroubleText(const QString& folder, const FolderTrouble& trouble)
{
    switch (trouble.kind) {
    case FolderTrouble::Kind::Unreachable:
        return QStringLiteral("Der Ordner %1 ist nicht zu erreichen: %2.").arg(quoted(folder), systemErrorText(trouble.error));
    case FolderTrouble::Kind::NoWrites:
        return QStringLiteral("In den Ordner %1 kann zurzeit nicht geschrieben werden: %2.")
            .arg(quoted(folder), systemErrorText(trouble.error));
    case FolderTrouble::Kind::CompanyFolderMissing: {
        const RecordFolderParts parts = recordFolderParts(folder);
        return QStringLiteral("Im Datenordner %1 fehlt der Ordner der Firma %2 (%3). Hier ist deshalb nichts von "
                              "dieser Firma gespeichert, und es kann nichts gespeichert werden. Wählen Sie die Firma "
                              "in der Übersicht neu aus, um den Ordner anzulegen. Liegt der Datenordner auf einem "
                              "Netzlaufwerk, ist es vielleicht nicht verbunden.")
            .arg(quoted(parts.dataFolder), quoted(parts.company), quoted(parts.companyFolder));
    }
    case FolderTrouble::Kind::None:
        break;
    }
    // The kind None, and any value outside the listed kinds, gets this general text.
    return QStringLiteral("Der angegebene Ordner ") + quoted(folder)
           + QStringLiteral(" ist nicht zu erreichen oder es fehlen Berechtigungen zum Schreiben und Lesen!");
}

QString readWithoutChangesText(const QString& folder, const FolderTrouble& trouble)
{
    return folderTroubleText(folder, trouble)
           + QStringLiteral(" Die Liste zeigt, was dort gespeichert ist, aber nichts kann dort zurzeit neu angelegt, "
                            "geändert oder gelöscht werden.");
}
