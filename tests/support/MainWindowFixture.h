#pragma once
#include "core/common/AppState.h"
#include "core/common/Seams.h"
#include "core/users/UserRights.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/widgets/GridView.h"
#include "support/MainWindowStart.h"
#include "support/ModalTestHelpers.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>
#include <memory>

// The main window after its start-up on a data folder "data/" in a temporary folder with the
// company "Standard", all rights (given back after each test), a fixed clock, scripted messages and
// progress. Lists are read by the store.
class MainWindowFixture : public ::testing::Test {
protected:
    using List = TfrmMainForm::List;

    MainWindowFixture() : clock(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15))), sleeper(&clock)
    {
        setAppClock(&clock);
        setAppSleeper(&sleeper);
        appState() = AppState{};
        sessionRights() = RightSet::all(true);
    }
    ~MainWindowFixture() override
    {
        form.reset();
        setAppClock(nullptr);
        setAppSleeper(nullptr);
        sessionRights() = RightSet::all(true);  // whatever a test took away
    }
    // Creates and shows the window; write the fixture's files first.
    void start()
    {
        form = createMainWindow();
        ASSERT_TRUE(startMainWindow(*form, tmp.path(), clock, 1024, 700));
    }
    void showTab(const char* sheet)
    {
        form->pctTop()->setCurrentWidget(find(sheet));
        QApplication::processEvents();
    }
    // Makes the row of the grid current as a click does.
    void selectRow(const char* gridName, int row)
    {
        auto* view = find<GridView>(gridName);
        view->setCurrentIndex(view->model()->index(row - 1, 0));
        QApplication::processEvents();
    }
    template <class T = QWidget>
    T* find(const char* name)
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    void focus(const char* name)
    {
        find(name)->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Picks the item of the next choice window that starts with `choice` and presses its OK, once the
    // window is up.
    static void chooseWhenAsked(const char* choice)
    {
        whenModal([choice](QWidget* w) {
            for (auto* b : w->findChildren<QRadioButton*>())
                if (b->text().startsWith(QString::fromUtf8(choice)))
                    b->click();
            w->findChild<QPushButton*>("btnBottomOK")->click();
        });
    }
    // The customers tab's "to bill" button (for the current customer) with the item of the choice window
    // that starts with `choice` ("Ein Angebot", "Eine Rechnung") chosen.
    void startNewDocument(const char* choice)
    {
        chooseWhenAsked(choice);
        find<QPushButton>("btnTopCustomerClientClientTopToBill")->click();
    }
    // Saves a picture of the window when $ZOLMAR_SCREENSHOT_DIR names a folder.
    void screenshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            form->grab().save(dir + QLatin1Char('/') + QLatin1String(name));
    }

    testsupport::TempFolder tmp;
    FixedClock clock;
    CountingSleeper sleeper;
    testsupport::ScriptedMessages messages;
    testsupport::FakeProgress progress;
    testsupport::ScopedUserFolders userFolders{tmp};
    std::unique_ptr<TfrmMainForm> form;
};
