#pragma once
#include "gui/mainwindow/MainForm.h"
#include "support/StartupTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>

// Runs the main window's start-up on a fixture folder: `folder` holds the per-user folder and the
// data folder "data/", `now` is the start's time. The window is shown at 1280 x 800 and made
// active; the call returns once the start-up (which runs on the first paint) has ended, at most
// after five seconds, with whether it did.
inline bool startMainForm(TfrmMainForm& form, const QString& folder, const QDateTime& now)
{
    form.setArguments({"Zolmar64"});
    form.hooks().environment = [folder, now] { return testEnvironment(folder, "data/", now); };
    form.resize(1280, 800);
    form.show();
    QApplication::setActiveWindow(&form);
    QElapsedTimer t;
    t.start();
    while (!form.startupDone() && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return form.startupDone();
}
