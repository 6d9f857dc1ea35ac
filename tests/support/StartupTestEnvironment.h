#pragma once
#include "core/startup/StartupLogic.h"

#include <QDateTime>
#include <QString>

// The machine as the start-up sees it in tests: the program in "<folder>prog", not on a removable
// drive, the per-user folder at "<folder><userData>", and a fixed moment.
inline startup::Environment testEnvironment(const QString& folder, const QString& userData = QStringLiteral("xdg/Zolmar64/"),
                                            const QDateTime& now = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)))
{
    startup::Environment e;
    e.programFolder = folder + "prog";
    e.userDataFolder = folder + userData;
    e.programOnRemovableDrive = false;
    e.now = now;
    return e;
}
