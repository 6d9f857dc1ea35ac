#pragma once
#include <QString>

// A company's folder in the data folder, data folder + "DataBase/" + company + "/", which holds its record
// folders. It is made when the company is taken up (the start-up, a company switch, a new company, another
// data folder): deliberate steps of the user. No lock and no write makes it: a record folder is made only
// inside a company's folder that is there (Locks.h), so that a share that dropped (an empty mount point,
// a folder renamed away) is never filled with empty folders by the work that goes on.
//
// Makes the folder (and "DataBase/") when it is missing, below a data folder that is there; never the data
// folder itself. False when it is not there afterwards (or the name is no safe folder name); nothing is
// reported (the lists tell when they cannot reach the folder).
// `atStartUp`: the program's start-up takes up the company it starts with by itself, not by the user's step:
// then the folder is made only in a data folder that holds anything (its SysData, its DataBase). An empty
// data folder is taken for the mount point of a share that is not mounted yet: records made there would land
// on the local disk and be hidden once the share is mounted over them.
bool makeCompanyFolder(const QString& dataPath, const QString& company, bool atStartUp = false);

// A store operation met the company's folder missing in the data folder `dataPath`, which is there: the user
// is asked once while the program runs (for this data folder and company) whether it shall be made, the
// question naming the folder; "Ja" makes it. True when the folder is there afterwards. Not offered in a data
// folder this program may not write, nor for a company folder that was there while the program ran (a
// folder lock was had in it): that one is gone with a share that dropped, and nothing is made in its place. When making it fails, `errorNumber` (when given) receives the cause.
// `asked` (when given) tells whether the question was asked now.
bool offerCompanyFolder(const QString& dataPath, const QString& company, int* errorNumber = nullptr,
                        bool* asked = nullptr);

// The question of offerCompanyFolder.
QString companyFolderQuestion(const QString& dataPath, const QString& company);
