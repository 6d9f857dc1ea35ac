#pragma once
#include <QString>

// Program-wide state of the main window's module, one instance. Folder texts end with "/".
struct AppState {
    QString localSysDataPath;   // local settings folder
    QString dataPath;           // data folder: shared settings and all records
    bool debugMode = false;     // first argument "DEBUG"
    bool portableMode = false;  // running from a removable drive
    QString currentCompany;     // the company selected in the company list ("Standard" built in)
    QString currentCustomerLine;  // address line of the customer selected on the customers tab
};

AppState& appState();
