#pragma once
#include "core/common/Seams.h"
#include "gui/mainwindow/MainForm.h"
#include "support/StartupTestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>

// Shows the main window on the test machine of `folder` (data folder "data/", the moment of `clock`)
// at the given size, makes it the active window and runs the event loop until its start-up, queued
// from the first paint, is done. Returns whether it is.
inline bool startMainWindow(TfrmMainForm& form, const QString& folder, const Clock& clock, int width, int height)
{
    form.setArguments({"Zolmar64"});
    form.hooks().environment = [folder, &clock] { return testEnvironment(folder, "data/", clock.now()); };
    form.resize(width, height);
    form.show();
    QApplication::setActiveWindow(&form);
    QElapsedTimer t;
    t.start();
    while (!form.startupDone() && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return form.startupDone();
}
