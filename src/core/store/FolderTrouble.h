#pragma once
#include <QString>

// Why a folder lock could not be taken although nobody held it: what the record folder answered. The lock
// code notes it for the folder (Locks.cpp) when a taking fails and forgets it when one succeeds there; the
// messages name it, so that the user reads the cause that happened: a folder that cannot be reached, one that
// can be read but takes no writes (a full disk, no inode free, read-only, no rights), or a company whose
// folder is missing in the data folder.
struct FolderTrouble {
    enum class Kind {
        None,                  // nothing noted (or the folder lock was had)
        Unreachable,           // the folder, or the data folder above it, cannot be reached or listed
        NoWrites,              // the folder can be read but takes no writes
        CompanyFolderMissing,  // the data folder is there, the company's folder in it is not
    };
    Kind kind = Kind::None;
    int error = 0;  // the system's error number (Unreachable, NoWrites)

    bool operator==(const FolderTrouble& o) const { return kind == o.kind && error == o.error; }
};

// The lock code's notes for a record folder (ending with "/").
void noteFolderTrouble(const QString& folder, const FolderTrouble& trouble);
// A folder lock was taken in `folder`: its note is forgotten, and so is what the user was told of the
// company folder it lies in (told again when it fails anew).
void noteFolderWorks(const QString& folder);
// What was noted for `folder` since a folder lock was last taken there; Kind::None when nothing.
FolderTrouble notedFolderTrouble(const QString& folder);
// Whether a folder lock was had in a record folder of `companyFolder` while the program runs: a company folder
// missing now was there before (a share that dropped, a folder renamed away), not one never made.
bool folderLockHadIn(const QString& companyFolder);

// The German sentence that names the trouble of `folder` (a record folder), with the system's cause:
// "Der Ordner "…" ist nicht zu erreichen: …", "In den Ordner "…" kann zurzeit nicht geschrieben werden: …",
// "Im Datenordner "…" fehlt der Ordner der Firma "…" …". Kind::None: the folder cannot be reached or
// written, cause unknown.
QString folderTroubleText(const QString& folder, const FolderTrouble& trouble);

// The notice of a list read from a folder that takes no writes: what is shown and why nothing can be
// changed there now.
QString readWithoutChangesText(const QString& folder, const FolderTrouble& trouble);

// Whether the user is to be told of `trouble` in `folder` now: false when it was told for the company
// folder that `folder` lies in (a missing company folder: for `folder` itself) since a folder lock was last
// taken there. Marks it told.
bool tellFolderTroubleNow(const QString& folder, const FolderTrouble& trouble);

// The parts of a record folder (data folder + "DataBase/" + company + "/" + kind + "/"), each ending with "/"
// (the company alone without): empty where the folder is not of that form.
struct RecordFolderParts {
    QString dataFolder;
    QString companyFolder;
    QString company;
};
RecordFolderParts recordFolderParts(const QString& folder);
