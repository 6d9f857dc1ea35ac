/*
 * Tests run the choice windows: three radio choices return an item code or -1, and a checkbox list
 * returns the addresses that are checked. While Execute runs modal, a whenModal callback inspects
 * the shown window, sets items and closes it with OK, Cancel or reject. The checks cover codes
 * that stay fixed when items are left out, reuse with a fresh selection, a width of radio group
 * plus 40, wrapping of long lines inside the screen, doubled ampersands and shared instances
 * created once.
 */
#include "core/common/UiPorts.h"
#include "gui/dialogs/ChoiceDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include "support/ModalTestHelpers.h"

#include <gtest/gtest.h>

namespace {


QRadioButton* item(QWidget* w, int i)
{
    // Items are named by their shown position; past the last one it returns nullptr, which ends
    // the loop in the long-lines test.
    return w->findChild<QRadioButton*>(QStringLiteral("rgrInvoiceItem%1").arg(i));
}

void click(QWidget* w, const char* name)
{
    // Presses the named button; a missing name gives nullptr and the test crashes.
    w->findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

} // namespace

TEST(TfrmSelectCalculationInvoiceCreation, OkReturnsTheCodeOfTheChosenItem)
{
    TfrmSelectCalculationInvoiceCreation dlg;
    QStringList shown;
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w, &dlg);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Angebot, Rechnung oder Aufmaß erstellen ..."));
        EXPECT_EQ(w->findChild<QGroupBox*>("rgrInvoice")->title(), QStringLiteral("Was soll erstellt werden?"));
        for (QRadioButton* rb : w->findChildren<QRadioButton*>())
            shown << rb->text();
        // Item 0 is chosen when the dialog appears.
        EXPECT_TRUE(item(w, 0)->isChecked());
        item(w, 1)->setChecked(true);
        click(w, "btnBottomOK");
    });
    // Invoices and measurements only: two items, the second is the measurement.
    EXPECT_EQ(dlg.Execute(QStringLiteral("Gartenbau, Berlin"), false, true, true), 2);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Eine Rechnung für Gartenbau, Berlin erstellen?"),
                                  QStringLiteral("Ein Aufmaß für Gartenbau, Berlin erstellen?")}));

    // Reused: the next call fills it anew and selects item 0 again.
    whenModal([&](QWidget* w) { click(w, "btnBottomOK"); });
    // OK with the untouched first item gives 1, so a reused dialog starts again on item 0.
    EXPECT_EQ(dlg.Execute(QStringLiteral("X"), false, true, true), 1);
}

TEST(TfrmSelectCalculationInvoiceCreation, CancelAndEscapeGiveMinusOne)
{
    TfrmSelectCalculationInvoiceCreation dlg;
    whenModal([&](QWidget* w) {
        item(w, 2)->setChecked(true);
        click(w, "btnBottomCancel");
    });
    // Cancel gives -1 even when an item is chosen.
    EXPECT_EQ(dlg.Execute(QStringLiteral("K"), true, true, true), -1);
    whenModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });  // Escape and the close box reject
    EXPECT_EQ(dlg.Execute(QStringLiteral("K"), true, true, true), -1);
}

// With no right at all, Execute must return -1 without opening the window.
TEST(TfrmSelectCalculationInvoiceCreation, WithoutAnyRightNothingIsShown)
{
    TfrmSelectCalculationInvoiceCreation dlg;
    bool shown = false;
    QTimer probe;
    // Every millisecond the probe rejects any modal window that appears, so a wrongly shown dialog
    // ends the run instead of hanging it, and marks it as shown.
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget()) {
            shown = true;
            static_cast<QDialog*>(QApplication::activeModalWidget())->reject();
        }
    });
    probe.start(1);
    EXPECT_EQ(dlg.Execute(QStringLiteral("K"), false, false, false), -1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(shown);
}

TEST(TfrmSelectCalculationCreation, ChosenItemKeepsItsCodeWhenOthersAreLeftOut)
{
    TfrmSelectCalculationCreation dlg;
    QStringList shown;
    whenModal([&](QWidget* w) {
        for (QRadioButton* rb : w->findChildren<QRadioButton*>())
            shown << rb->text();
        item(w, 2)->setChecked(true);
        click(w, "btnBottomOK");
    });
    // No invoice right: customer (0), offer (1), offer with customer (3).
    EXPECT_EQ(dlg.Execute(QStringLiteral("Kunde"), QString(), QStringLiteral("R1"), true, false, true), 3);
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1], QStringLiteral("Auf Grundlage eines bestehenden Angebots?"));
    EXPECT_EQ(shown[2], QStringLiteral("Auf Grundlage eines bestehenden Angebots und eines bestehenden Kunden? (Kunde)"));

    whenModal([&](QWidget* w) { click(w, "btnBottomCancel"); });
    EXPECT_EQ(dlg.Execute(QStringLiteral("Kunde"), QString(), QString(), true, true, true), -1);
    // With every right false no window opens, and the result is -1.
    EXPECT_EQ(dlg.Execute(QStringLiteral("Kunde"), QString(), QString(), false, false, false), -1);
}

// The window is as wide as its radio group plus 40; a long line widens both.
TEST(CreationChoiceWindows, WidthFollowsTheRadioGroup)
{
    TfrmSelectCalculationCreation dlg;
    auto* group = dlg.findChild<QGroupBox*>("rgrInvoice");
    // Sets the items without showing the window; the size is set at once.
    dlg.setChoiceItems(sourceCreationItems(QStringLiteral("K"), QString(), QString(), true, true, true));
    const int shortWidth = group->width();
    EXPECT_EQ(dlg.width(), shortWidth + 40);
    // A line of 120 "W" widens the group, and the window follows it.
    dlg.setChoiceItems(sourceCreationItems(QString(120, QLatin1Char('W')), QString(), QString(), true, true, true));
    EXPECT_GT(group->width(), shortWidth);
    EXPECT_EQ(dlg.width(), group->width() + 40);
    // Every item fits into the group.
    for (QRadioButton* rb : group->findChildren<QRadioButton*>())
        EXPECT_LE(rb->sizeHint().width(), group->width());

    // Also while shown: the width is checked inside the modal run.
    int shownWidth = 0, shownGroup = 0;
    whenModal([&](QWidget* w) {
        shownWidth = w->width();
        shownGroup = group->width();
        click(w, "btnBottomCancel");
    });
    // A line of 60 "M" while shown: the width rule holds inside the modal run too.
    dlg.Execute(QString(60, QLatin1Char('M')), QString(), QString(), true, true, true);
    EXPECT_EQ(shownWidth, shownGroup + 40);
}

// Long customer, offer and invoice lines (as a real address and document make them) wrap inside the
// window: it stays on the screen with its buttons, and every item keeps its whole text.
TEST(CreationChoiceWindows, LongLinesWrapAndTheWindowFitsTheScreen)
{
    const QString customer = QStringLiteral("Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Frau Dr. Annemarie "
                                            "Hohenzollern-Schwarzenberg, Kastanienallee 123, 12345 Neustadt an der Weinstraße");
    const QString offer = QStringLiteral("A20241214001, Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Frau Dr. "
                                         "Annemarie Hohenzollern-Schwarzenberg, Netto: 12.345,67, 14.12.2024 13:59:17");
    const QString invoice = QStringLiteral("R20241214001, Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Frau Dr. "
                                           "Annemarie Hohenzollern-Schwarzenberg, Netto: 12.345,67, 14.12.2024 13:59:17");
    TfrmSelectCalculationCreation dlg;
    const ChoiceItems items = sourceCreationItems(customer, offer, invoice, true, true, true);
    QRect window, screen, ok, cancel;
    QStringList shown;
    int widestItem = 0, groupWidth = 0;
    whenModal([&](QWidget* w) {
        window = w->frameGeometry();
        screen = w->screen()->availableGeometry();
        ok = QRect(w->findChild<QPushButton*>("btnBottomOK")->mapTo(w, QPoint(0, 0)),
                   w->findChild<QPushButton*>("btnBottomOK")->size());
        cancel = QRect(w->findChild<QPushButton*>("btnBottomCancel")->mapTo(w, QPoint(0, 0)),
                       w->findChild<QPushButton*>("btnBottomCancel")->size());
        auto* group = w->findChild<QGroupBox*>("rgrInvoice");
        groupWidth = group->width();
        for (int i = 0; item(w, i); ++i) {
            shown << item(w, i)->text();
            widestItem = std::max(widestItem, item(w, i)->sizeHint().width());
        }
        click(w, "btnBottomCancel");
    });
    EXPECT_EQ(dlg.Execute(customer, offer, invoice, true, true, true), -1);
    EXPECT_LE(window.width(), screen.width());
    // The window stays within 1000 pixels wide.
    EXPECT_LE(window.width(), 1000) << "at most a good part of a 1024 screen";
    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                         << window.height();
    // Both buttons must lie inside the window's own area, so none is cut off.
    const QRect inside(QPoint(0, 0), dlg.size());
    EXPECT_TRUE(inside.contains(ok));
    EXPECT_TRUE(inside.contains(cancel));
    EXPECT_LE(widestItem, groupWidth);
    ASSERT_EQ(shown.size(), items.count());
    for (int i = 0; i < items.count(); ++i) {
        // Turning the line breaks back into spaces and "&&" back into "&" must give the item text,
        // so wrapping only puts breaks where spaces were.
        EXPECT_EQ(QString(shown[i]).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace("&&", "&"), items.texts[i])
            << "item " << i;
    }
    // Item 4, the longest with every right and both offer and invoice given, must wrap.
    EXPECT_TRUE(shown[4].contains(QLatin1Char('\n'))) << "the longest item wraps";
    // The ampersand is doubled so it shows as text and marks no shortcut.
    EXPECT_TRUE(shown[0].contains("GmbH && Co. KG")) << "an ampersand is no shortcut mark";
}

TEST(TfrmSelectInvoiceCreation, HasItsThreeFixedItems)
{
    TfrmSelectInvoiceCreation dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Rechnung erstellen ..."));
    EXPECT_EQ(dlg.findChild<QGroupBox*>("rgrInvoice")->title(), QStringLiteral("Wie soll die Rechnung erstellt werden?"));
    EXPECT_EQ(dlg.findChildren<QRadioButton*>().size(), 3);
    // The first of the three items is chosen from the start.
    EXPECT_EQ(dlg.selectedIndex(), 0);
    // Same width rule as the other choice windows: group plus 40.
    EXPECT_EQ(dlg.width(), dlg.findChild<QGroupBox*>("rgrInvoice")->width() + 40);
}

TEST(TfrmGetAStringFromListForm, EmptyTextsAreSkippedAndCheckedItemsReadBack)
{
    TfrmGetAStringFromListForm dlg;
    QWidget* focused = nullptr;
    int boxes = 0;
    whenModal([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("E-Mail-Adressen wählen ..."));
        EXPECT_EQ(w->findChild<QGroupBox*>("ckgClient")->title(), QStringLiteral("Bitte wählen Sie die E-Mail-Adressen:"));
        const auto checks = w->findChildren<QCheckBox*>();
        boxes = int(checks.size());
        for (QCheckBox* cb : checks)
            EXPECT_FALSE(cb->isChecked());
        focused = w->focusWidget();  // the window's focus child, also before it is active
        w->findChild<QCheckBox*>("ckgClientItem1")->setChecked(true);
        click(w, "btnBottomOK");
    });
    // Of the four texts the two empty ones are skipped, so two boxes appear, none of them checked.
    EXPECT_EQ(dlg.Execute(QStringLiteral("E-Mail-Adressen wählen ..."), QStringLiteral("Bitte wählen Sie die E-Mail-Adressen:"),
                          QStringLiteral("a@b.de"), QString(), QStringLiteral("c@d.de"), QString()),
              ui::mrOk);
    EXPECT_EQ(boxes, 2);
    // The focus is on the first box.
    EXPECT_EQ(focused, dlg.findChild<QCheckBox*>("ckgClientItem0"));
    EXPECT_EQ(dlg.CheckedItem(0), QString());
    EXPECT_EQ(dlg.CheckedItem(1), QStringLiteral("c@d.de"));
    EXPECT_EQ(dlg.CheckedItem(2), QString());
    EXPECT_EQ(dlg.CheckedItem(3), QString());
    EXPECT_EQ(dlg.CheckedItem(-1), QString());

    // The next call starts unchecked; Cancel gives the cancel result.
    whenModal([&](QWidget* w) { click(w, "btnBottomCancel"); });
    // Three texts are not empty, so three boxes appear, all unchecked again.
    EXPECT_EQ(dlg.Execute("C", "G", "x", "y", "", "z"), ui::mrCancel);
    EXPECT_EQ(dlg.itemCount(), 3);
    EXPECT_EQ(dlg.CheckedItem(1), QString());
}

TEST(ChoiceDialogs, CreatedOnceAndReused)
{
    createChoiceDialogs(nullptr);
    TfrmSelectCalculationInvoiceCreation* first = &frmSelectCalculationInvoiceCreation();
    createChoiceDialogs(nullptr);
    // A second create keeps the first instance.
    EXPECT_EQ(&frmSelectCalculationInvoiceCreation(), first);
    EXPECT_NE(&frmGetAStringFromListForm(), nullptr);
    // Released at the end so later tests start without these shared dialogs.
    destroyChoiceDialogs();
}

// Pictures of the windows (written when ZOLMAR_SCREENSHOT_DIR is set).
TEST(ChoiceDialogs, Screenshots)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    TfrmSelectCalculationInvoiceCreation a;
    a.setChoiceItems(customerCreationItems(QStringLiteral("Schreinerei Holzwurm, Peter Holz, Am Sägewerk 4, 79098 Freiburg"),
                                           true, true, true));
    TfrmSelectCalculationCreation b;
    b.setChoiceItems(sourceCreationItems(QStringLiteral("Meyer GmbH, Anna Meyer, Kiel"),
                                         QStringLiteral("A20240517001, Netto: 1.250,00"), QString(), true, true, true));
    // The same long lines as above, to picture the wrapped items.
    TfrmSelectCalculationCreation d;  // lines longer than the screen allows: wrapped
    d.setChoiceItems(sourceCreationItems(
        QStringLiteral("Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Frau Dr. Annemarie Hohenzollern-Schwarzenberg, "
                       "Kastanienallee 123, 12345 Neustadt an der Weinstraße"),
        QStringLiteral("A20241214001, Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Netto: 12.345,67, 14.12.2024 13:59:17"),
        QStringLiteral("R20241214001, Malerbetrieb Sonnenschein und Söhne GmbH & Co. KG, Netto: 12.345,67, 14.12.2024 13:59:17"),
        true, true, true));
    TfrmGetAStringFromListForm c;
    // prepare fills the list as Execute does but runs no modal loop, so the window can be shown
    // and grabbed.
    c.prepare(QStringLiteral("E-Mail-Adressen wählen ..."), QStringLiteral("Bitte wählen Sie die E-Mail-Adressen:"),
              QStringLiteral("info@holzwurm.de"), QStringLiteral("buchhaltung@holzwurm.de"), QString(),
              QStringLiteral("peter.holz@example.org"));
    const std::pair<QWidget*, const char*> shots[] = {{&a, "choice_customer.png"}, {&b, "choice_source.png"},
                                                      {&c, "choice_addresses.png"}, {&d, "choice_source_long.png"}};
    for (const auto& [w, name] : shots) {
        // Each window is shown, grabbed and hidden again before the next one.
        w->show();
        QApplication::processEvents();
        const QImage img = w->grab().toImage();
        EXPECT_FALSE(img.isNull());
        if (!dir.isEmpty()) {
            EXPECT_TRUE(img.save(dir + "/" + name));
        }
        w->hide();
    }
}
