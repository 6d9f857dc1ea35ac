/*
 * Drives the company options window TfrmGetOptionsForm through GoogleTest cases. Each case opens
 * the window for one company folder after another, reads and changes its widgets while it is open,
 * and then checks that company's CommonSettings.INI and picture files. All cases share one fixture
 * form inside a temporary data folder. run() arms a timer that waits until the modal
 * ExecuteOptions shows the window, calls the case's callback, then clicks OK or Cancel. SetUp and
 * TearDown swap the global app state and the sleeper seam, so flashes are counted through the
 * sleeper and the window's messages are read back from msgs.
 */
#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/settings/CommonSettings.h"
#include "core/startup/StartupLogic.h"
#include "gui/app/MainWindowAssembly.h"
#include "gui/mainwindow/GuardedTabWidget.h"
#include "gui/mainwindow/MainForm.h"
#include "gui/options/GetOptionsForm.h"
#include "gui/options/PageSampleTexts.h"
#include "gui/options/PageImageView.h"
#include "core/pdf/PngCodec.h"
#include "core/settings/PrintLayout.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

using testsupport::ScriptedMessages;
using testsupport::TempFolder;

namespace {

// One form lives for a whole test, so later openings show whether values, pictures or tab
// positions from an earlier company carry over.
class OptionsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy is put back in TearDown, so dataPath and the debugMode changes some tests make
        // do not reach other tests.
        saved = appState();
        appState().dataPath = t.path();
        appState().debugMode = false;
        // With the counting sleeper installed, each flash pause goes through sleeper.onSleep and
        // adds to sleeper.calls and sleeper.totalMs, which the position and margin tests read.
        setAppSleeper(&sleeper);
    }
    void TearDown() override
    {
        // The seam is cleared before the state is restored, because the sleeper member dies with
        // the fixture.
        setAppSleeper(nullptr);
        appState() = saved;
    }

    // For company "A" this gives t.path() + "SysData/A/CommonSettings.INI", the absolute path
    // ExecuteOptions is given.
    QString ini(const QString& company) const { return t.path() + "SysData/" + company + "/CommonSettings.INI"; }
    // The same file relative to the temporary folder, as t.read, t.write, t.file and t.exists take
    // it.
    QString rel(const QString& company, const QString& file) const { return "SysData/" + company + "/" + file; }

    // Runs the window for a company, calls `during` while it is open, then presses `button`.
    int run(const QString& company, const char* button, const std::function<void()>& during = {})
    {
        // The lambda refers to itself by reference to re-arm its timer; this holds because run's
        // frame stays alive while ExecuteOptions runs its modal loop.
        std::function<void()> step = [&] {
            // A timer can fire before the modal window has shown, so the step polls again every 5
            // ms until it is visible.
            if (!form.isVisible()) {
                QTimer::singleShot(5, step);
                return;
            }
            if (during)
                during();
            // Clicking the named button ends the modal run; the callback has already run against
            // the open window by then.
            form.findChild<QPushButton*>(button)->click();
        };
        // Armed before the call because ExecuteOptions only returns once the window closes, so
        // nothing after it could reach the open window.
        QTimer::singleShot(0, step);
        // In these tests OK gives 1 and Cancel gives 2; a file that cannot be read gives 0 without
        // the window staying open.
        return form.ExecuteOptions(ini(company));
    }

    template <class T>
    T* get(const QString& name)
    {
        // On a missing widget the failure is recorded under its name and the test goes on with a
        // null pointer.
        T* w = form.findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }

    // The picture the window shows for a page kind.
    const QImage& shown(bool bill, int page)
    {
        // page indexes 0 to 2; for example shown(true, 2) looks up "imgPrintClientSide3ClientBill"
        // and shown(false, 0) looks up "imgPrintClientSide1Client".
        static const char* const pages[] = {"Side1", "Side2", "Side3"};
        return get<PageImageView>(QStringLiteral("imgPrintClient%1Client%2").arg(pages[page], bill ? "Bill" : ""))
            ->picture();
    }

    void leave(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        // A synthetic focus-out carries the given reason. The default tab reason counts as leaving
        // a field and triggers its checks; ActiveWindowFocusReason is used in the tests to show
        // that switching windows does not.
        QFocusEvent e(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(w, &e);
    }

    static void writeSolidPng(const QString& file, int w, int h, char r, char g, char b)
    {
        // Builds a single-colour picture in interleaved RGB bytes, three per pixel and row by row,
        // so a 620 x 874 picture needs 1,625,640 bytes.
        pngcodec::RgbPicture p;
        p.width = w;
        p.height = h;
        p.rgb.resize(w * h * 3);
        for (int i = 0; i < w * h; ++i) {
            // Channels are chars, so callers pass values above 127 as char(200).
            p.rgb[3 * i] = r;
            p.rgb[3 * i + 1] = g;
            p.rgb[3 * i + 2] = b;
        }
        // The company folder may not exist yet, and the PNG writer is given only the file path.
        QDir().mkpath(QFileInfo(file).path());
        pngcodec::writePngFile(file, p);
    }

    // The temporary folder serves as the data path, so each company's SysData folder is created
    // below it.
    TempFolder t;
    // Collects every message the window raises: plain holds the plain message texts and all holds
    // every message, and the tests compare against both.
    ScriptedMessages msgs;
    CountingSleeper sleeper;
    AppState saved;
    // Declared last so it is destroyed first, while the sleeper and the message collector it may
    // use still exist.
    TfrmGetOptionsForm form;
};

}  // namespace

TEST_F(OptionsForm, PicturesAreDecodedAtTheFirstOpeningNotWhenTheWindowIsCreated)
{
    // The window is created at the program's start: its six pictures wait for the first opening,
    // while the margin rows already follow the built-in pictures' height.
    for (bool bill : {false, true})
        for (int page = 0; page < 3; ++page)
            EXPECT_TRUE(shown(bill, page).isNull()) << bill << page;
    // Only the size of the built-in picture is read here, which gives the 1748 rows the margin
    // rows are computed on.
    EXPECT_EQ(TfrmGetOptionsForm::builtInPictureSize(true, 1), QSize(1240, 1748));
    const auto rowsBefore = form.marginRows();
    // The first margin row already uses the built-in height together with the slider's loaded
    // value, although no picture has been decoded yet.
    EXPECT_EQ(rowsBefore[0], pagelayout::marginRow(1748, get<QSlider>("tbaPrintClientSide1ClientLeft")->value()));

    // The first opening decodes all six pictures, three per document kind, and each view must show
    // the exact built-in picture.
    run("Leer", "btnBottomCancel", [&] {
        for (bool bill : {false, true})
            for (int page = 0; page < 3; ++page)
                EXPECT_TRUE(shown(bill, page) == TfrmGetOptionsForm::builtInPicture(bill, page)) << bill << page;
    });
    // The rows do not change, since the decoded built-in pictures have the same height that was
    // assumed before.
    EXPECT_EQ(form.marginRows(), rowsBefore);
}

TEST_F(OptionsForm, OkForACompanyWithoutFileWritesTheDesignDefaultsAndCancelWritesNothing)
{
    // Cancel returns 2 and leaves no company folder behind, not even an empty one.
    EXPECT_EQ(run("Leer", "btnBottomCancel"), 2);
    EXPECT_FALSE(QFileInfo::exists(t.file("SysData/Leer")));

    EXPECT_EQ(run("Neu", "btnBottomOK"), 1);
    // The expected text is built with the same writeOptions call on the design defaults, so the
    // written file must match it byte for byte.
    IniFile expected(t.file("expected.ini"), IniFile::Mode::Cached);
    commonsettings::writeOptions(expected, commonsettings::OptionsValues::designDefaults());
    EXPECT_EQ(t.read(rel("Neu", "CommonSettings.INI")), expected.serialize());
    // The sections appear in this order; "SendMail" is not among them because the window does not
    // write that section for a new file.
    EXPECT_EQ(IniFile(ini("Neu")).readSections(), (QStringList{"TEdit", "Frames", "Earnings", "Customerkind",
                                                                "CalculationSettings", "PrintFrames"}));
    EXPECT_TRUE(msgs.all.isEmpty());
}

TEST_F(OptionsForm, EachOpeningShowsTheCompanysOwnValuesAndCancelLeavesNothing)
{
    // Lines end in CRLF, as the window writes them. The "SendMail" section is not one the window
    // edits, and the stored key edtClientBottonTotalUST feeds the widget
    // edtUSTGesamtKostenClientUST, so stored keys and widget names differ.
    const QByteArray original = "[SendMail]\r\nmemTopSendMailClientClientClientBody=a<#13><#10>b\r\n\r\n"
                                "[TEdit]\r\nedtClientBottonTotalUST=16,00\r\nedtBottomCount=5\r\n"
                                "edtUSTGesamtKostenClientEMail1=buero@a.example\r\n\r\n"
                                "[Frames]\r\ncbxPrintClientSide1ClientColor=clMoneyGreen\r\n\r\n"
                                "[Earnings]\r\nedtClientTopLohngruppenname1=Polier\r\n\r\n"
                                "[CalculationSettings]\r\nShowMaterial=0\r\n"
                                "memClientTopIICalcHelpFirstReminderText=Erinnerung von A\r\n";
    t.write(rel("A", "CommonSettings.INI"), original);
    auto wageName = [&](int n) { return get<QLineEdit>(QStringLiteral("edtClientTopLohngruppenname%1").arg(n)); };
    // The first opening changes a stored value, a key the file lacks (GemeinKostenM), the wage
    // name of group 7 and a check box, and then cancels.
    run("A", "btnBottomCancel", [&] {
        EXPECT_EQ(get<QLineEdit>("edtUSTGesamtKostenClientUST")->text(), "16,00");
        EXPECT_FALSE(get<QCheckBox>("cbxClientTopIICalcHelpShowMaterial")->isChecked());
        EXPECT_EQ(wageName(1)->text(), "Polier");
        // Changed and left with "Abbruch", also in keys the file lacks.
        get<QLineEdit>("edtUSTGesamtKostenClientUST")->setText("7,00");
        get<QLineEdit>("edtUSTGesamtKostenClientGemeinKostenM")->setText("99,00");
        wageName(7)->setText("Lehrling");
        get<QCheckBox>("cbxClientTopIICalcHelpShowDiscountText")->setChecked(false);
    });
    // Cancel leaves the file untouched to the byte.
    EXPECT_EQ(t.read(rel("A", "CommonSettings.INI")), original);
    // The second opening reloads from the file: the stored 16,00, the default 30,00 for the
    // missing key, an empty seventh wage name and the default checked box all come back.
    run("A", "btnBottomCancel", [&] {
        EXPECT_EQ(get<QLineEdit>("edtUSTGesamtKostenClientUST")->text(), "16,00");
        EXPECT_EQ(get<QLineEdit>("edtUSTGesamtKostenClientGemeinKostenM")->text(), "30,00");
        EXPECT_EQ(wageName(7)->text(), "");
        EXPECT_TRUE(get<QCheckBox>("cbxClientTopIICalcHelpShowDiscountText")->isChecked());
    });

    // B has no file: it shows the defaults, and OK writes exactly them, none of A's values.
    run("B", "btnBottomOK", [&] {
        EXPECT_EQ(get<QLineEdit>("edtUSTGesamtKostenClientUST")->text(), "19,00");
        EXPECT_EQ(get<QSpinBox>("edtBottomCount")->value(), 2);
        EXPECT_EQ(get<QLineEdit>("edtUSTGesamtKostenClientEMail1")->text(), "");
        // The colour shows its German name for the default; the raw name that A's file put into
        // the list is not offered for B.
        EXPECT_EQ(get<QComboBox>("cbxPrintClientSide1ClientColor")->currentText(), "Schwarz");
        EXPECT_EQ(get<QComboBox>("cbxPrintClientSide1ClientColor")->findText("clMoneyGreen"), -1);
        EXPECT_TRUE(get<QCheckBox>("cbxClientTopIICalcHelpShowMaterial")->isChecked());
        EXPECT_EQ(wageName(1)->text(), "Architekt");
    });
    IniFile expected(t.file("expected.ini"), IniFile::Mode::Cached);
    commonsettings::writeOptions(expected, commonsettings::OptionsValues::designDefaults());
    // B's file holds only the defaults, so no widget kept a value from A.
    EXPECT_EQ(t.read(rel("B", "CommonSettings.INI")), expected.serialize());

    // A stored count that is no number shows the default, not what the box held last.
    t.write(rel("C", "CommonSettings.INI"), "[TEdit]\r\nedtBottomCount=7\r\n");
    run("C", "btnBottomCancel");
    t.write(rel("D", "CommonSettings.INI"), "[TEdit]\r\nedtBottomCount=viele\r\n");
    run("D", "btnBottomCancel", [&] { EXPECT_EQ(get<QSpinBox>("edtBottomCount")->value(), 2); });

    // OK on A keeps "SendMail" byte for byte.
    run("A", "btnBottomOK");
    // After OK the file still starts with A's untouched "SendMail" block, followed by the TEdit
    // keys in their stored order and spelling.
    EXPECT_TRUE(t.read(rel("A", "CommonSettings.INI"))
                    .startsWith("[SendMail]\r\nmemTopSendMailClientClientClientBody=a<#13><#10>b\r\n\r\n[TEdit]\r\n"
                                "edtClientBottonTotalUST=16,00\r\nedtBottomCount=5\r\n"));
    EXPECT_TRUE(msgs.all.isEmpty()) << msgs.all.join('|').toStdString();
}

TEST_F(OptionsForm, FrameWidthNotInTheListLeavesNoItemAndIsWrittenEmpty)
{
    // This file uses plain LF line ends, which are read as well. The frame is switched on, its
    // colour is a name outside the list, and its width 5 is not one of the offered widths.
    t.write(rel("F", "CommonSettings.INI"), "[Frames]\ncbxPrintClientSide1Client=1\n"
                                            "cbxPrintClientSide1ClientColor=clMoneyGreen\n"
                                            "cbxPrintClientSide1ClientFrameWidth=5\n");
    run("F", "btnBottomOK", [&] {
        // The unknown width selects nothing, while the unknown colour is shown as its raw text and
        // stays enabled because the frame box is checked.
        EXPECT_EQ(get<QComboBox>("cbxPrintClientSide1ClientFrameWidth")->currentIndex(), -1);
        EXPECT_EQ(get<QComboBox>("cbxPrintClientSide1ClientColor")->currentText(), "clMoneyGreen");
        EXPECT_TRUE(get<QComboBox>("cbxPrintClientSide1ClientColor")->isEnabled());
    });
    const IniFile back(ini("F"));
    // A box with no selection is written as an empty value; the default "x" would show the key was
    // missing.
    EXPECT_EQ(back.readString("Frames", "cbxPrintClientSide1ClientFrameWidth", "x"), "");
    EXPECT_EQ(back.readString("Frames", "cbxPrintClientSide1ClientColor", "x"), "clMoneyGreen");
    EXPECT_EQ(back.readString("Frames", "cbxPrintClientSide1Client", "x"), "1");
}

TEST_F(OptionsForm, GermanColourNamesTextStartsAndASmallScreen)
{
    // clNavy is stored under its internal name but must be shown as a German name.
    t.write(rel("C", "CommonSettings.INI"), "[Frames]\ncbxPrintClientSide1ClientColor=clNavy\n");
    run("C", "btnBottomOK", [&] {
        auto* box = get<QComboBox>("cbxPrintClientSide1ClientColor");
        EXPECT_EQ(box->currentText(), "Marineblau");
        for (int i = 0; i < box->count(); ++i)
            EXPECT_FALSE(box->itemText(i).startsWith("cl")) << box->itemText(i).toStdString();
        // Choosing "Rot" is checked after OK, where it has to be stored as clRed.
        box->setCurrentIndex(box->findText("Rot"));
        // The window fits a screen of 1024 x 700 with its frame; its pages scroll, and the tabs
        // of its page controls stay in sight.
        EXPECT_LE(form.minimumSizeHint().width(), 1000);
        EXPECT_LE(form.minimumSizeHint().height(), 650);
        // At 1000 x 650, every tab of both page controls must fit inside its tab bar, so none of
        // them is cut off or scrolled out of sight.
        form.resize(1000, 650);
        QCoreApplication::processEvents();
        for (const char* n : {"pctClient", "pctPrintClient"}) {
            QTabBar* bar = get<QTabWidget>(n)->tabBar();
            for (int i = 0; i < bar->count(); ++i)
                EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << n << " " << i;
        }
        // Long texts show their start.
        for (const char* n : {"edtClientTopIICalcHelpShowRespiteText1", "edtClientTopIICalcHelpShowDiscountText1"}) {
            EXPECT_FALSE(get<QLineEdit>(n)->text().isEmpty()) << n;
            // A cursor at 0 means the field scrolled to the start of its text rather than to the
            // end.
            EXPECT_EQ(get<QLineEdit>(n)->cursorPosition(), 0) << n;
        }
    });
    EXPECT_EQ(IniFile(ini("C")).readString("Frames", "cbxPrintClientSide1ClientColor", "x"), "clRed");
}

TEST_F(OptionsForm, MemoTextsRoundTrip)
{
    // In the file, <#13><#10> marks a line break inside a memo value.
    t.write(rel("M", "CommonSettings.INI"),
            "[CalculationSettings]\nmemClientTopIICalcHelpFirstReminderText=Zeile 1<#13><#10>Zeile 2\n");
    run("M", "btnBottomOK", [&] {
        // The marker becomes a newline in the editor.
        EXPECT_EQ(get<QPlainTextEdit>("memClientTopIICalcHelpFirstReminderText")->toPlainText(), "Zeile 1\nZeile 2");
        get<QPlainTextEdit>("memClientTopIICalcHelpSecondReminderText")->setPlainText("A\n\nB");
    });
    const QByteArray file = t.read(rel("M", "CommonSettings.INI"));
    EXPECT_TRUE(file.contains("\r\nmemClientTopIICalcHelpFirstReminderText=Zeile 1<#13><#10>Zeile 2\r\n"));
    // On writing, each newline becomes the marker again, so an empty line gives two markers in a
    // row; the line itself ends in CRLF.
    EXPECT_TRUE(file.contains("\r\nmemClientTopIICalcHelpSecondReminderText=A<#13><#10><#13><#10>B\r\n"));
    run("M", "btnBottomCancel", [&] {
        EXPECT_EQ(get<QPlainTextEdit>("memClientTopIICalcHelpSecondReminderText")->toPlainText(), "A\n\nB");
    });
}

TEST_F(OptionsForm, PositionsShowWholeMillimetresAndATypedValueIsWritten)
{
    // The stored positions are in a finer unit than the millimetres shown. RespiteTopBill divided
    // by about 5.8855 gives 268, CompanyLeftCalc 100 divided by about 5.9048 gives 16.94 and shows
    // 17, and DateLeftBill 62 gives exactly 10.5.
    t.write(rel("P", "CommonSettings.INI"), "[PrintFrames]\nSide1ClientAdressValuesRespiteTopBill=1577.31986531987\n"
                                            "Side1ClientAdressValuesCompanyLeftCalc=100\n"
                                            "Side1ClientAdressValuesDateLeftBill=62\n");
    int markerSleeps = 0;
    run("P", "btnBottomOK", [&] {
        EXPECT_EQ(get<QSpinBox>("edtPrintClientSide1ClientAdressValuesRespiteTopBill")->value(), 268);
        EXPECT_EQ(get<QSpinBox>("edtPrintClientSide1ClientAdressValuesCompanyLeft")->value(), 17);
        EXPECT_EQ(get<QSpinBox>("edtPrintClientSide1ClientAdressValuesDateLeftBill")->value(), 10);  // 10.5 to even
        EXPECT_EQ(form.addressPositions()[0], 100.0);  // shown rounded, kept exact until an edit changes

        // Markers flash over the calculation's first page, which is visible; the picture stays as it is.
        sleeper.onSleep = [&](int) {
            if (!get<PageImageView>("imgPrintClientSide1Client")->markers().isEmpty()) {
                ++markerSleeps;
                EXPECT_EQ(get<PageImageView>("imgPrintClientSide1Client")->markers().size(), 9);
            }
            EXPECT_TRUE(shown(false, 0) == TfrmGetOptionsForm::builtInPicture(false, 0));
        };
        // An edit stores the shown value times the horizontal factor: 25 x 5.9047619... =
        // 147.619047619..., replacing the exact 100.
        get<QSpinBox>("edtPrintClientSide1ClientAdressValuesCompanyLeft")->setValue(25);
        EXPECT_DOUBLE_EQ(form.addressPositions()[0], 147.61904761904762);
        // One edit makes six pauses, and the markers are gone afterwards; three of those pauses
        // have markers on (see markerSleeps below).
        EXPECT_EQ(sleeper.calls, 6);
        EXPECT_TRUE(get<PageImageView>("imgPrintClientSide1Client")->markers().isEmpty());

        // On the following pages nothing flashes.
        get<QTabWidget>("pctPrintClient")->setCurrentIndex(1);
        get<QSpinBox>("edtPrintClientSide1ClientAdressValuesNameTop")->setValue(64);
        EXPECT_EQ(sleeper.calls, 6);

        // The invoice's last page shows the discount and the payment-target markers.
        get<QTabWidget>("pctClient")->setCurrentIndex(1);
        get<QTabWidget>("pctPrintBillClient")->setCurrentIndex(2);
        int billMarks = 0;
        sleeper.onSleep = [&](int) {
            billMarks = std::max(billMarks, int(get<PageImageView>("imgPrintClientSide3ClientBill")->markers().size()));
        };
        get<QSpinBox>("edtPrintClientSide1ClientAdressValuesRespiteTopBill")->setValue(270);
        EXPECT_EQ(billMarks, 2);
        // The invoice flash adds another six pauses, for twelve in all.
        EXPECT_EQ(sleeper.calls, 12);
        sleeper.onSleep = nullptr;
    });
    // Three of the first flash's six pauses had markers on, so the markers blink rather than stay
    // on for the whole flash.
    EXPECT_EQ(markerSleeps, 3);
    const IniFile back(ini("P"));
    // Positions carry 15 significant digits, as the file's stored defaults do.
    EXPECT_EQ(back.readString("PrintFrames", "Side1ClientAdressValuesCompanyLeftCalc", ""), "147,619047619048");
    // The vertical position is stored as 64 shown units times the vertical factor.
    EXPECT_NEAR(back.readFloat("PrintFrames", "Side1ClientAdressValuesNameTopCalc", 0), 64 * 5.885521885521886, 1e-9);
    run("P", "btnBottomCancel", [&] {
        EXPECT_EQ(get<QSpinBox>("edtPrintClientSide1ClientAdressValuesCompanyLeft")->value(), 25);
        // Reopening resets the inner page control to its first page, even though the previous run
        // left page 2 in front.
        EXPECT_EQ(get<QTabWidget>("pctPrintClient")->currentIndex(), 0);  // inner pages back to the first
    });
}

TEST_F(OptionsForm, TrackBarPushMovesThePartnerWithItsRowAndLabel)
{
    // Upper 60 and lower 70 are only 10 apart, closer than the 25 a moved pair keeps.
    t.write(rel("T", "CommonSettings.INI"), "[PrintFrames]\nSecondPageUpperCalc=60\nSecondPageLowerCalc=70\n");
    run("T", "btnBottomOK", [&] {
        // Stored values closer than the gap stay as stored until a bar of the pair moves.
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide2ClientLeft")->value(), 60);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide2ClientRight")->value(), 70);

        auto* view = get<PageImageView>("imgPrintClientSide1Client");
        std::optional<int> lineDuringFlash;
        sleeper.onSleep = [&](int) {
            lineDuringFlash = view->guideLine();
            EXPECT_TRUE(shown(false, 0) == TfrmGetOptionsForm::builtInPicture(false, 0));
        };
        // Moving the upper bar to 70 pushes the lower one to 95. The row is marginRow(1748, 70) =
        // 1224, the upper label shows 70 hundredths of 297 = 207,90 mm, and the lower label shows
        // the remaining 5 hundredths = 14,85 mm.
        get<QSlider>("tbaPrintClientSide1ClientLeft")->setValue(70);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide1ClientRight")->value(), 95);
        EXPECT_EQ(form.marginRows()[0], 1224);
        EXPECT_EQ(form.marginRows()[1], pagelayout::marginRow(1748, 95));
        EXPECT_EQ(get<QLabel>("lblPrintClientSide1ClientTopVal")->text(), "Oberer Rand: 207,90 Millimeter");
        EXPECT_EQ(get<QLabel>("lblPrintClientSide1ClientBottomVal")->text(), "Unterer Rand: 14,85 Millimeter");
        // A margin move flashes its guide line once for 150 ms. The line sits at the new row
        // during the pause, and the picture underneath stays the built-in one.
        EXPECT_EQ(sleeper.calls, 1);
        EXPECT_EQ(sleeper.totalMs, 150);
        EXPECT_EQ(lineDuringFlash, std::optional<int>(1224));
        EXPECT_EQ(view->guideLine(), std::nullopt);
        sleeper.onSleep = nullptr;

        // The lower bar cannot pass 100, so the upper one stops at 100 - 25 = 75 and the label
        // reads 222,75 mm.
        get<QSlider>("tbaPrintClientSide1ClientLeft")->setValue(80);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide1ClientLeft")->value(), 75);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide1ClientRight")->value(), 100);
        EXPECT_EQ(get<QLabel>("lblPrintClientSide1ClientTopVal")->text(), "Oberer Rand: 222,75 Millimeter");
        // The invoice pair is not touched.
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide1ClientLeftBill")->value(), 38);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide1ClientRightBill")->value(), 92);

        // Moving a lower bar down to 10 pushes its upper partner to max(0, 10 - 25) = 0, and the
        // lower bar is then raised to 25 to keep the gap. Its row and label follow with 0.
        get<QSlider>("tbaPrintClientSide3ClientRightBill")->setValue(10);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide3ClientLeftBill")->value(), 0);
        EXPECT_EQ(get<QSlider>("tbaPrintClientSide3ClientRightBill")->value(), 25);
        EXPECT_EQ(get<QLabel>("lblPrintClientSide3ClientTopValBill")->text(), "Oberer Rand: 0,00 Millimeter");
        EXPECT_EQ(form.marginRows()[size_t(commonsettings::marginIndex(true, 2, false))], 0);
    });
    const IniFile back(ini("T"));
    // The written values: the calculation's first page has upper 75 and a lower row of 1748 at
    // 100, the invoice's third page has marginRow(1748, 25) = 437, and the untouched second page
    // keeps 60.
    EXPECT_EQ(back.readInteger("PrintFrames", "FirstPageUpperCalc", -1), 75);
    EXPECT_EQ(back.readInteger("PrintFrames", "gFirstPageLowerCalc", -1), 1748);
    EXPECT_EQ(back.readInteger("PrintFrames", "gThirdPageLowerBill", -1), 437);
    EXPECT_EQ(back.readInteger("PrintFrames", "SecondPageUpperCalc", -1), 60);
}

TEST_F(OptionsForm, LeavingTextsChecksPlaceholdersAndFormatsRates)
{
    run("L", "btnBottomCancel", [&] {
        auto* discount = get<QLineEdit>("edtClientTopIICalcHelpShowDiscountText1");
        discount->setText("Ohne Platzhalter");
        leave(discount);
        // A discount text missing both placeholders gives one message for each, [Tage] first and
        // then [Skonto]; the text itself is kept as typed.
        ASSERT_EQ(msgs.plain.size(), 2);
        EXPECT_TRUE(msgs.plain[0].startsWith("Der Textteil \"[Tage]\""));
        EXPECT_TRUE(msgs.plain[1].startsWith("Der Textteil \"[Skonto]\""));
        EXPECT_EQ(discount->text(), "Ohne Platzhalter");
        leave(discount, Qt::ActiveWindowFocusReason);  // switching windows is no leaving
        EXPECT_EQ(msgs.plain.size(), 2);

        auto* respite = get<QLineEdit>("edtClientTopIICalcHelpShowRespiteText1");
        // The placeholder is accepted in upper case, so this text raises no message.
        respite->setText("binnen [TAGE] Tagen");
        leave(respite);
        EXPECT_EQ(msgs.plain.size(), 2);
        respite->setText("sofort");
        leave(respite);
        // Without any placeholder, the respite text gets one message naming it as the payment
        // target.
        ASSERT_EQ(msgs.plain.size(), 3);
        EXPECT_TRUE(msgs.plain[2].contains("als Zahlungsziel"));

        auto* vat = get<QLineEdit>("edtUSTGesamtKostenClientUST");
        // A zero VAT in either spelling is cleared, and a whole number gets two decimals with a
        // comma.
        for (auto [in, out] : {std::pair{"0", ""}, {"0,00", ""}, {"19", "19,00"}}) {
            vat->setText(in);
            leave(vat);
            EXPECT_EQ(vat->text(), out) << in;
        }
        auto* overhead = get<QLineEdit>("edtUSTGesamtKostenClientGemeinKostenF");
        overhead->setText("abc");
        leave(overhead);
        // A rate that is no number stays as typed and is named in a German message with German
        // quotes.
        EXPECT_EQ(overhead->text(), "abc");
        ASSERT_EQ(msgs.plain.size(), 4);
        EXPECT_EQ(msgs.plain[3], "„abc“ ist keine gültige Zahl.");
    });
}

TEST_F(OptionsForm, AWageRateThatIsNoNumberIsNamedWhenLeftAndStoredAsTyped)
{
    run("W", "btnBottomOK", [&] {
        struct Case {
            int group;
            const char* typed;
            const char* message;  // "" none
        };
        // The rows mix errors with valid input: a text, a number with a trailing letter, a valid
        // rate and an empty field. Only the first two raise a message.
        const Case cases[] = {{1, "abc", "„abc“ ist keine gültige Zahl."},
                              {8, "12,5x", "„12,5x“ ist keine gültige Zahl."},
                              {2, "31,50", ""},
                              {3, "", ""}};
        for (const Case& c : cases) {
            msgs.plain.clear();
            auto* rate = get<QLineEdit>(QStringLiteral("edtClientTopLohngruppenStundensatz%1").arg(c.group));
            rate->setText(QString::fromUtf8(c.typed));
            leave(rate);
            const QStringList expected = *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{};
            EXPECT_EQ(msgs.plain, expected) << c.typed;
            EXPECT_EQ(rate->text(), QString::fromUtf8(c.typed));
            leave(rate, Qt::ActiveWindowFocusReason);  // switching windows is no leaving
            EXPECT_EQ(msgs.plain, expected) << c.typed;
        }
    });
    const IniFile back(ini("W"));
    // Invalid rates are written exactly as typed rather than rejected or cleared.
    EXPECT_EQ(back.readString("Earnings", "edtClientTopLohngruppenStundensatz1", "x"), "abc");
    EXPECT_EQ(back.readString("Earnings", "edtClientTopLohngruppenStundensatz8", "x"), "12,5x");
    EXPECT_EQ(back.readString("Earnings", "edtClientTopLohngruppenStundensatz2", "x"), "31,50");
}

TEST_F(OptionsForm, EnableHandlersFollowTheirBoxes)
{
    run("E", "btnBottomCancel", [&] {
        // The company E has no file, so the first frame's box starts unchecked and its colour box
        // disabled.
        EXPECT_FALSE(get<QComboBox>("cbxPrintClientSide1ClientColor")->isEnabled());
        get<QCheckBox>("cbxPrintClientSide1Client")->setChecked(true);
        EXPECT_TRUE(get<QComboBox>("cbxPrintClientSide1ClientColor")->isEnabled());
        EXPECT_TRUE(get<QComboBox>("cbxPrintClientSide1ClientFrameWidth")->isEnabled());

        // Unchecking the respite box disables its texts and label, but the default respite spin
        // box stays enabled.
        get<QCheckBox>("cbxClientTopIICalcHelpShowRespiteText")->setChecked(false);
        EXPECT_FALSE(get<QLineEdit>("edtClientTopIICalcHelpShowRespiteText3")->isEnabled());
        EXPECT_FALSE(get<QLabel>("lblClientTopIICalcHelpDefaultRespite")->isEnabled());
        EXPECT_TRUE(get<QSpinBox>("edtClientTopIICalcHelpDefaultRespite")->isEnabled());

        // Unchecking the discount box disables its texts and both default spin boxes, unlike the
        // respite group.
        get<QCheckBox>("cbxClientTopIICalcHelpShowDiscountText")->setChecked(false);
        EXPECT_FALSE(get<QLineEdit>("edtClientTopIICalcHelpShowDiscountText2")->isEnabled());
        EXPECT_FALSE(get<QSpinBox>("edtClientTopIICalcHelpDefaultDiscountPercent")->isEnabled());
        EXPECT_FALSE(get<QSpinBox>("edtClientTopIICalcHelpDefaultDiscountDays")->isEnabled());
    });
}

TEST_F(OptionsForm, EachCompanyGetsItsOwnPicturesOrTheBuiltInOnes)
{
    const QImage builtIn = TfrmGetOptionsForm::builtInPicture(false, 0);
    ASSERT_EQ(builtIn.size(), QSize(1240, 1748));
    // A full-size red calculation page, a half-size blue third invoice page, and for another
    // company a file that is no PNG.
    writeSolidPng(t.file(rel("Eigen", "CalcSide1.png")), 1240, 1748, char(200), 0, 0);
    writeSolidPng(t.file(rel("Eigen", "BillSide3.png")), 620, 874, 0, 0, char(200));
    t.write(rel("Kaputt", "BillSide2.png"), "kein PNG");

    run("Eigen", "btnBottomCancel", [&] {
        // A picture of another height gives rows on its own scale.
        EXPECT_EQ(form.marginRows()[size_t(commonsettings::marginIndex(true, 2, false))], pagelayout::marginRow(874, 17));
    });
    // After closing, the views still hold Eigen's pictures: its own red page, its half-size
    // invoice page, and the built-in picture where it has none.
    EXPECT_EQ(shown(false, 0).pixelColor(600, 900), QColor(200, 0, 0));
    EXPECT_EQ(shown(true, 2).size(), QSize(620, 874));
    EXPECT_TRUE(shown(false, 1) == TfrmGetOptionsForm::builtInPicture(false, 1));
    // Documents ask only for the pages a company has no picture of: they get the built-in ones,
    // never what the window shows of the company opened last.
    EXPECT_TRUE(form.GetCalcSide1Bitmap() == builtIn);
    EXPECT_TRUE(form.GetBillSide3Bitmap() == TfrmGetOptionsForm::builtInPicture(true, 2));

    run("Ohne", "btnBottomCancel");
    // A company without pictures gets the built-in ones back in every view, and the built-in
    // picture itself was not changed by Eigen's.
    EXPECT_TRUE(shown(false, 0) == builtIn);
    EXPECT_TRUE(shown(true, 2) == TfrmGetOptionsForm::builtInPicture(true, 2));
    EXPECT_TRUE(TfrmGetOptionsForm::builtInPicture(false, 0) == builtIn);

    run("Kaputt", "btnBottomCancel");
    // The broken file gives exactly one message naming its path, and that view falls back to the
    // built-in picture.
    ASSERT_EQ(msgs.plain.size(), 1);
    EXPECT_TRUE(msgs.plain[0].contains(t.file(rel("Kaputt", "BillSide2.png"))));
    EXPECT_TRUE(shown(true, 1) == TfrmGetOptionsForm::builtInPicture(true, 1));
}

TEST_F(OptionsForm, LoadedPictureIsSavedAtRasterSizeAndStaysAfterCancel)
{
    // Without debug mode the load buttons are hidden.
    run("X", "btnBottomCancel", [&] { EXPECT_TRUE(get<QPushButton>("btnPrintClientSide3ClientLoadBill")->isHidden()); });

    appState().debugMode = true;
    // The left half of the picture stays transparent and the right half is green, so the saved
    // file shows both the white fill and the stretching.
    QImage src(400, 300, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    for (int y = 0; y < 300; ++y)
        for (int x = 200; x < 400; ++x)
            src.setPixelColor(x, y, QColor(0, 128, 0));
    ASSERT_TRUE(src.save(t.file("logo.png")));
    t.write("bad.jpg", "kein Bild");

    QString chosen = t.file("logo.png");
    // The chooser stands for the file dialog; its returned path decides each click's case, and an
    // empty path means nothing was chosen.
    form.setPictureChooser([&] { return chosen; });
    run("Neu", "btnBottomCancel", [&] {
        EXPECT_FALSE(get<QPushButton>("btnPrintClientSide3ClientLoadBill")->isHidden());
        EXPECT_TRUE(get<QLabel>("lblPrintClientSide1ClientLoad")->isVisible());  // on the visible page
        // The loaded picture is scaled to 1240 x 1748 at once.
        get<QPushButton>("btnPrintClientSide3ClientLoadBill")->click();
        EXPECT_EQ(shown(true, 2).size(), QSize(1240, 1748));

        chosen = t.file("bad.jpg");
        get<QPushButton>("btnPrintClientSide2ClientLoad")->click();
        chosen = t.file("fehlt.png");  // gone since it was chosen
        get<QPushButton>("btnPrintClientSide2ClientLoad")->click();
        chosen.clear();  // the dialog cancelled
        get<QPushButton>("btnPrintClientSide1ClientLoad")->click();
    });
    // The picture is saved right away and survives Cancel, while the failed loads write nothing
    // and Cancel writes no settings file.
    ASSERT_TRUE(t.exists(rel("Neu", "BillSide3.png")));
    EXPECT_FALSE(t.exists(rel("Neu", "CalcSide3.png")));
    EXPECT_FALSE(t.exists(rel("Neu", "CalcSide2.png")));
    EXPECT_FALSE(t.exists(rel("Neu", "CommonSettings.INI")));
    const pngcodec::RgbPicture saved = pngcodec::readPngFile(t.file(rel("Neu", "BillSide3.png")));
    EXPECT_EQ(saved.width, 1240);
    EXPECT_EQ(saved.height, 1748);
    EXPECT_EQ(saved.rgb.mid(0, 3), QByteArray("\xFF\xFF\xFF", 3));                       // transparent became white
    // Pixel (1200, 1000) lies at byte offset (1000 x 1240 + 1200) x 3. It maps back to source
    // column of about 387 in the green half, so the picture was scaled to the page rather than
    // cropped.
    EXPECT_EQ(saved.rgb.mid((1000 * 1240 + 1200) * 3, 3), QByteArray("\x00\x80\x00", 3));  // stretched, not cut
    // Each names its cause in German (the picture reader's own texts are English).
    EXPECT_EQ(msgs.plain, QStringList({"Die Grafik \"" + t.file("bad.jpg") + "\" kann nicht gelesen werden: die "
                                       "Datei ist keine Grafik eines bekannten Formats",
                                       "Die Grafik \"" + t.file("fehlt.png") + "\" kann nicht gelesen werden: "
                                           + systemErrorText(ENOENT)}))
        << msgs.plain.join(" | ").toStdString();
    // Both failed loads leave the second calculation page on its built-in picture.
    EXPECT_TRUE(shown(false, 1) == TfrmGetOptionsForm::builtInPicture(false, 1));

    // The built-in picture is untouched: another company gets it, and the next opening of the
    // first company shows its stored picture.
    run("Andere", "btnBottomCancel");
    EXPECT_TRUE(shown(true, 2) == TfrmGetOptionsForm::builtInPicture(true, 2));
    // The built-in picture is not green at that spot, so the load changed only Neu's copy.
    EXPECT_NE(TfrmGetOptionsForm::builtInPicture(true, 2).pixelColor(1200, 1000), QColor(0, 128, 0));
    run("Neu", "btnBottomCancel");
    EXPECT_EQ(shown(true, 2).pixelColor(1200, 1000), QColor(0, 128, 0));
}

// The built-in pictures are samples that say how to load one's own: started with "DEBUG", then the
// main window's "Einstellungen" -> "Firmeneinstellungen ..." -> "Grafik laden". Each picture was
// drawn with those words (its PNG description carries them), and they are the captions the program
// shows on that way.
TEST_F(OptionsForm, SamplePicturesSayHowToLoadOnesOwn)
{
    // Each of the four words must appear in the way line inside German quotes „ and “.
    const QString way = pagesamples::wayLine();
    for (const QString& word : {pagesamples::kStartArgument, pagesamples::kSettingsTab, pagesamples::kCompanyButton,
                                pagesamples::kLoadButton})
        EXPECT_TRUE(way.contains(QString::fromUtf8("„") + word + QString::fromUtf8("“"))) << word.toStdString();
    for (const char* kind : {"Calc", "Bill"})
        for (int side = 1; side <= 3; ++side) {
            // Each of the six built-in pictures in the resources carries the same description text
            // in its PNG metadata.
            QImageReader picture(QStringLiteral(":/options/pictures/%1Side%2.png").arg(kind).arg(side));
            EXPECT_EQ(picture.text("Description").toStdString(), pagesamples::description().toStdString()) << kind << side;
        }
    // Started with "DEBUG", the window shows a load button of that caption below each picture.
    EXPECT_TRUE(startup::debugModeFromArguments({"Zolmar64", pagesamples::kStartArgument}));
    appState().debugMode = true;
    run("X", "btnBottomCancel", [&] {
        for (const char* kind : {"", "Bill"})
            for (const char* side : {"Side1", "Side2", "Side3"}) {
                auto* load = get<QPushButton>(QStringLiteral("btnPrintClient%1ClientLoad%2").arg(side, kind));
                EXPECT_FALSE(load->isHidden());
                // All six load buttons are visible in debug mode and carry the caption the
                // pictures name.
                EXPECT_EQ(load->text(), pagesamples::kLoadButton);
            }
    });
    // The main window's tab and its button that open this window.
    std::unique_ptr<TfrmMainForm> main = createMainWindow();
    QTabWidget* tabs = main->pctTop();
    EXPECT_EQ(tabs->tabText(tabs->indexOf(main->findChild<QWidget*>("tshTopOptions"))), pagesamples::kSettingsTab);
    EXPECT_EQ(main->findChild<QPushButton*>("btnTopOptionsClientOptions")->text(), pagesamples::kCompanyButton);
}

TEST_F(OptionsForm, WriteFailureKeepsTheWindowOpen)
{
    // A folder takes the place of the settings file.
    QDir().mkpath(t.file(rel("W", "CommonSettings.INI")));  // a folder where the file should be
    int result = -1;
    // Reading a folder as the file fails first: the run ends after a message.
    result = form.ExecuteOptions(ini("W"));
    EXPECT_EQ(result, 0);
    ASSERT_EQ(msgs.plain.size(), 1);

    // OK when the file has turned into a folder meanwhile: the error is shown and the window stays for Cancel.
    QDir(t.file(rel("W", "CommonSettings.INI"))).removeRecursively();
    t.write(rel("W", "CommonSettings.INI"), "[TEdit]\nedtBottomCount=3\n");
    // The file is readable at opening and replaced by a folder while the window is open. OK then
    // fails with a second message and leaves the window open, and the Cancel click made by run
    // ends it with 2.
    result = run("W", "btnBottomCancel", [&] {
        QFile::remove(t.file(rel("W", "CommonSettings.INI")));
        QDir().mkpath(t.file(rel("W", "CommonSettings.INI")));
        form.findChild<QPushButton*>("btnBottomOK")->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(msgs.plain.size(), 2);
    });
    EXPECT_EQ(result, 2);

    // A data folder that is not there (an unmounted share) is never created.
    appState().dataPath = t.path() + "share/";
    result = -1;
    // Same polling step as in run, but it clicks OK and then Cancel itself while executeForCompany
    // is running.
    std::function<void()> step = [&] {
        if (!form.isVisible()) {
            QTimer::singleShot(5, step);
            return;
        }
        form.findChild<QPushButton*>("btnBottomOK")->click();
        EXPECT_TRUE(form.isVisible());
        form.findChild<QPushButton*>("btnBottomCancel")->click();
    };
    QTimer::singleShot(0, step);
    EXPECT_FALSE(form.executeForCompany("Firma"));
    // OK reports the unreachable folder and returns false after Cancel; the missing folder is not
    // created on the way.
    EXPECT_FALSE(QFileInfo::exists(t.file("share")));
    ASSERT_EQ(msgs.plain.size(), 3);
    EXPECT_EQ(msgs.plain[2], "Der Datenordner \"" + t.path() + "share\" ist nicht erreichbar.");
}

TEST_F(OptionsForm, Screenshots)
{
    // Pictures are written only when this variable names a target folder.
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set ZOLMAR_SCREENSHOT_DIR to write screenshots";
    // Setting the second variable shows the window as it looks in debug mode, with its load
    // buttons.
    appState().debugMode = qEnvironmentVariableIsSet("ZOLMAR_SCREENSHOT_DEBUG");
    run("Shot", "btnBottomCancel", [&] {
        auto* outer = get<QTabWidget>("pctClient");
        auto shot = [&](const QString& name) {
            // Pending events are handled first, so the grab shows the page just switched to.
            QCoreApplication::processEvents();
            form.grab().save(dir + "/" + name + ".png");
        };
        outer->setCurrentIndex(0);
        for (int i = 0; i < 3; ++i) {
            get<QTabWidget>("pctPrintClient")->setCurrentIndex(i);
            shot(QStringLiteral("options_calc_%1").arg(i + 1));
        }
        outer->setCurrentIndex(1);
        for (int i = 0; i < 3; ++i) {
            get<QTabWidget>("pctPrintBillClient")->setCurrentIndex(i);
            shot(QStringLiteral("options_bill_%1").arg(i + 1));
        }
        // The guide line and the position markers while they flash.
        outer->setCurrentIndex(0);
        get<QTabWidget>("pctPrintClient")->setCurrentIndex(0);
        int n = 0;
        // Only the first pause is grabbed, while the guide line is drawn.
        sleeper.onSleep = [&](int) {
            if (n++ == 0)
                shot("options_flash_line");
        };
        get<QSlider>("tbaPrintClientSide1ClientLeft")->setValue(45);
        n = 0;
        // The counter starts again, so the first pause of the marker flash is grabbed as well.
        sleeper.onSleep = [&](int) {
            if (n++ == 0)
                shot("options_flash_markers");
        };
        get<QSpinBox>("edtPrintClientSide1ClientAdressValuesCompanyTop")->setValue(59);
        sleeper.onSleep = nullptr;
        // Outer tabs 2 and 3 are the last two pages, grabbed without a flash.
        outer->setCurrentIndex(2);
        shot("options_business");
        outer->setCurrentIndex(3);
        shot("options_texts");
    });
}
