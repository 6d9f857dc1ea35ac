// The measuring program's language, in a test program of its own: its set-up changes the whole
// process, and the environment (CLocaleEnvironment.cpp) makes the system's locale C before main,
// whatever the machine's own.
#include "measuring/MeasuringProgram.h"
#include "support/ModalTestHelpers.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// With $ZOLMAR_SCREENSHOT_DIR set, a picture of the window with its open menu to look at.
void screenshot(QWidget* window, QMenu* menu)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    window->grab().save(dir + QStringLiteral("/measuring_window.png"));
    menu->grab().save(dir + QStringLiteral("/measuring_edit_menu.png"));
}

} // namespace

// A user right-clicks into a cell being edited: the edit's menu of the program's window, as the
// program starts it, speaks German on a system without German.
TEST(MeasuringProgramLanguage, AnEditsContextMenuIsGermanUnderTheCLocale)
{
    testsupport::TempFolder tmp;
    tmp.write("7.INI", "[TEdit]\r\nOrderNumber=M20261214001\r\n[Data]\r\nFirma=Holzbau Ernst\r\n");
    tmp.write("7/Aufmass.ini", "[Lines]\r\nCount=1\r\n[Line1]\r\nBezeichnung=Wand Nord\r\nLaenge=5,2\r\n");

    QStringList entries;
    whenModal([&](QWidget* window) {
        auto* table = window->findChild<QTableWidget*>(QStringLiteral("stgMeasuringLines"));
        if (table && table->item(0, 0)) {
            table->editItem(table->item(0, 0));
            if (auto* edit = table->findChild<QLineEdit*>()) {
                const QPoint at(5, 5);
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
                QApplication::sendEvent(edit, &click);
                (void)QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000);
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (QAction* a : menu->actions())
                        if (!a->isSeparator())
                            entries << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
                    screenshot(window, menu);
                    menu->close();
                }
            }
        }
        static_cast<QDialog*>(window)->reject();
    });
    EXPECT_EQ(measuring::runMeasuringWindow(tmp.path(), QStringLiteral("7")), measuring::ExitCancel);

    const QString all = entries.join(QLatin1Char('|'));
    ASSERT_FALSE(entries.isEmpty());
    for (const char* german : {"Rückgängig", "Ausschneiden", "Kopieren", "Einfügen"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(german))) << german << " not in " << all.toStdString();
    for (const char* english : {"Undo", "Cut", "Copy", "Paste"})
        EXPECT_FALSE(entries.contains(QString::fromLatin1(english))) << english << " in " << all.toStdString();
}
