// The editor's record view: what the save reads of the controls, kept current as they change, must
// always be what a full walk over the controls gives for the kinds the record stores.
#include "EditorFixture.h"

#include "core/documents/DocumentRecord.h"
#include "core/documents/EditorSettings.h"
#include "gui/widgets/MemoText.h"

#include <QFile>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <sstream>

using namespace documents;

namespace {

// Only edits, combo boxes, memos and panels pass, so the full walk can be cut down to what the
// record view holds; every other kind in the walk is dropped before the comparison.
bool recordKind(ControlKind k)
{
    return k == ControlKind::Edit || k == ControlKind::ComboBox || k == ControlKind::Memo || k == ControlKind::Panel;
}

// One line per entry for failure messages; the kind is printed as its integer value, and the
// parent and text are quoted so an empty one still shows.
std::string describe(const ControlEntry& c)
{
    std::ostringstream s;
    s << c.name.toStdString() << " kind " << int(c.kind) << " parent '" << c.parentName.toStdString() << "' text '"
      << c.text.toStdString() << "' " << (c.ownVisible ? "visible" : "hidden");
    return s.str();
}

// The record view against snapshot() restricted to edits, combo boxes, memos and panels: the same
// entries in the same order with the same fields, and each found by its name.
testing::AssertionResult viewIsTheWalk(TfrmDoCalculationForm& e)
{
    // The view is a reference to what the editor keeps current, while the walk is a fresh value
    // built now from the live controls, so any drift between the two shows here.
    const ControlSnapshot& view = e.recordSnapshot();
    const ControlSnapshot walk = e.snapshot();
    // Pointers into `walk`, which stays alive until this function returns, so no entry is copied.
    std::vector<const ControlEntry*> want;
    for (const ControlEntry& c : walk.entries())
        if (recordKind(c.kind))
            want.push_back(&c);
    const auto& got = view.entries();
    // Runs to the longer of the two lists so both a missing and an extra entry are reported; e.g.
    // 5 wanted and 4 got fails at i = 4 with "the view lacks". The first difference found returns
    // at once.
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        if (i >= got.size())
            return testing::AssertionFailure() << "the view lacks " << describe(*want[i]);
        if (i >= want.size())
            return testing::AssertionFailure() << "the view has more: " << describe(got[i]);
        const ControlEntry& w = *want[i];
        const ControlEntry& g = got[i];
        if (g.name != w.name || g.kind != w.kind || g.parentName != w.parentName || g.text != w.text ||
            g.ownVisible != w.ownVisible)
            return testing::AssertionFailure() << "entry " << i << ": view " << describe(g) << "; walk " << describe(w);
        // Compares addresses, not contents: the name lookup must return the very entry at position
        // i, so a stale name index, or an earlier entry with the same name, fails here even when
        // the fields match.
        if (view.find(w.name) != &g)
            return testing::AssertionFailure() << w.name.toStdString() << " is not found by its name";
    }
    return testing::AssertionSuccess();
}

// A file that cannot be opened gives the fixed text "(unreadable)" instead of an empty array, so
// the failure message shows the cause.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

}  // namespace

// Opens an invoice with three material rows, two earning rows and one strange row, all filled, so
// every kind of change has rows and texts to work on.
class EditorRecordViewTest : public EditorFixture {
protected:
    EditorRecordViewTest()
    {
        // The two named wage groups are what the wage combo boxes offer; numbers use a decimal
        // comma, as the editor writes them.
        writeSettings("[Earnings]\nedtClientTopLohngruppenname1=Meister\nedtClientTopLohngruppenStundensatz1=40,00\n"
                      "edtClientTopLohngruppenname2=Geselle\nedtClientTopLohngruppenStundensatz2=30,00\n");
        // In memo values `<#13><#10>` stands for a line break, as the saved record read back at
        // the end of the last test shows.
        writeInvoice("5", "[TEdit]\nOrderNumber=R20240501001\nedtClientMaterialCount1=2\nedtClientTopPurchasePrice1=10,00\n"
                          "edtClientMaterialCount2=1\nedtClientTopPurchasePrice2=4,00\nedtClientMaterialCount3=5\n"
                          "edtClientTopEarningPrice1=60\nedtClientTopEarningPrice2=30\nedtClientTopStrangePrice1=1\n"
                          "edtClientTopStrangePerUnit1=250,00\n"
                          "[TComboBox]\ncbxClientEarningGroup1=Meister\ncbxClientEarningGroup2=Geselle\n"
                          "[TMemo]\nmemClientTopMaterial1=Fliesen<#13><#10>weiss\nmemClientTopMaterial2=Kleber\n"
                          "memClientTopMaterial3=Fugenmasse\nmemClientTopEarning1=Verlegen\nmemClientTopEarning2=Verfugen\n"
                          "memClientTopStrange1=Container\n"
                          "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopMaterialTopDynamic2=True\n"
                          "pnlClientTopMaterialTopDynamic3=True\npnlClientTopEarningTopDynamic1=True\n"
                          "pnlClientTopEarningTopDynamic2=True\npnlClientTopStrangeTopDynamic1=True\n");
        e = open(invoice("5"));
    }
    // Looks a control up by name, cast to T; QLineEdit is the default because most lookups are
    // edits.
    template <class T = QLineEdit>
    T* w(const QString& name) const
    {
        return c<T>(*e, name);
    }
    void click(const QString& name) const { w<QToolButton>(name)->click(); }
    // A wage combo box entered by the user, so that it takes typed text.
    QComboBox* enteredCombo(const QString& name) const
    {
        // The FocusIn event is delivered straight to the box rather than through setFocus, so it
        // works whether or not the window is active.
        auto* box = w<QComboBox>(name);
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(box, &in);
        return box;
    }

    std::unique_ptr<TfrmDoCalculationForm> e;
};

// Every way a text, a row or a group changes: after each step the view equals the full walk.
TEST_F(EditorRecordViewTest, ViewFollowsEveryChange)
{
    ASSERT_TRUE(e);
    // The steps below click buttons of rows 2 and 3 and add row 4, so they need exactly the three
    // material rows of the fixture.
    ASSERT_EQ(e->rowCount(RowGroup::Material), 3);
    e->show();
    ASSERT_TRUE(viewIsTheWalk(*e)) << "as opened";
    // Each step has a label for the failure message; they run in order and each one builds on the
    // state the earlier ones left.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"typing into a row's quantity (row, group and totals recomputed)",
         [&] { QTest::keyClicks(w("edtClientMaterialCount2"), "7"); }},
        {"typing into a row's description, with a line break",
         [&] {
             auto* memo = w<QPlainTextEdit>("memClientTopMaterial2");
             QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(memo, " grau");
             QTest::keyClick(memo, Qt::Key_Return);
             QTest::keyClicks(memo, "25 kg");
         }},
        {"typing into the remark", [&] { QTest::keyClicks(w<QPlainTextEdit>("memTopCalculationClientRemark"), "Schluessel"); }},
        {"a purchase price set by code", [&] { w("edtClientTopPurchasePrice3")->setText("3,20"); }},
        {"a wage group picked by index", [&] { w<QComboBox>("cbxClientEarningGroup1")->setCurrentIndex(1); }},
        {"a wage group set as current text", [&] { w<QComboBox>("cbxClientEarningGroup2")->setCurrentText("Meister"); }},
        {"a wage group typed into the entered box", [&] { QTest::keyClicks(enteredCombo("cbxClientEarningGroup2"), "in"); }},
        {"a wage group's text set by code", [&] { enteredCombo("cbxClientEarningGroup1")->setEditText("Polier"); }},
        {"an entered box picked by index", [&] { w<QComboBox>("cbxClientEarningGroup1")->setCurrentIndex(0); }},
        {"a description set by code", [&] { setMemoText(w<QPlainTextEdit>("memClientTopStrange1"), "Entsorgung\r\nBauschutt"); }},
        {"the same lines with other line ends",
         [&] { setMemoText(w<QPlainTextEdit>("memClientTopStrange1"), "Entsorgung\rBauschutt"); }},
        {"a description emptied", [&] { w<QPlainTextEdit>("memClientTopEarning2")->clear(); }},
        {"a row added by the group's button", [&] { click("sbtNewMaterial"); }},
        {"typing into the added row",
         [&] {
             QTest::keyClicks(w<QPlainTextEdit>("memClientTopMaterial4"), "Silikon");
             QTest::keyClicks(w("edtClientMaterialCount4"), "2");
             QTest::keyClicks(w("edtClientTopPurchasePrice4"), "8");
         }},
        {"a row added after a row by its button", [&] { click("sbtClientTopEarningNew1"); }},
        {"a row deleted", [&] { click("sbtClientTopMaterialDelete2"); }},
        {"rows swapped past the deleted row", [&] { click("sbtClientTopMaterialChange3"); }},
        {"wage rows swapped", [&] { click("sbtClientTopEarningChange1"); }},
        {"the detailed switch hides the wage and bought-in groups", [&] { w<QCheckBox>("cbxClientTopOrderShowMaterial")->click(); }},
        {"a text typed while the groups are hidden", [&] { QTest::keyClicks(w("edtClientTopStrangePerUnit1"), "5"); }},
        {"the switch shows them again", [&] { w<QCheckBox>("cbxClientTopOrderShowMaterial")->click(); }},
        {"every material row recomputed from a new overhead rate",
         [&] { w("edtClientTopMaterialTopOverheadRate")->setText("50,00"); }},
        {"the totals recomputed from a new VAT rate", [&] { w("edtClientBottonTotalUST")->setText("7,00"); }},
        {"a number formatted when its edit is left",
         [&] {
             QTest::keyClicks(w("edtClientTopStrangeMarge1"), "12");
             // Called directly, as the window does when the edit loses focus, so the formatting on
             // leave runs without any focus change.
             e->edtExit(w("edtClientTopStrangeMarge1"));
         }},
    };
    // ASSERT stops at the first step after which view and walk differ, so later steps never run on
    // a view that has already drifted.
    for (const auto& [what, step] : steps) {
        step();
        ASSERT_TRUE(viewIsTheWalk(*e)) << "after " << what;
    }
    // The steps changed what they should (the view was not compared against an unchanged walk).
    const ControlSnapshot& view = e->recordSnapshot();
    // The Return typed into the memo is held as \r\n in the view's text.
    EXPECT_EQ(view.text("memClientTopMaterial2"), "Kleber grau\r\n25 kg");
    EXPECT_EQ(view.text("memClientTopMaterial1"), "Fugenmasse");  // swapped with row 3 past row 2
    // A lone \r set by code is kept as given; it is not turned into \r\n.
    EXPECT_EQ(view.text("memClientTopStrange1"), "Entsorgung\rBauschutt");
    // Traced: group 1 gets index 1 (Geselle), group 2 gets "Meister" and then "in" typed into it,
    // giving "Meisterin"; group 1 is then set to "Polier" and to index 0 (Meister); the wage swap
    // of rows 1 and 2 then exchanges the two.
    EXPECT_EQ(view.text("cbxClientEarningGroup1"), "Meisterin");  // swapped with row 2
    EXPECT_EQ(view.text("cbxClientEarningGroup2"), "Meister");
    // Row 2 was deleted: its panel stays in the view, its own visibility off.
    EXPECT_FALSE(view.find("pnlClientTopMaterialTopDynamic2")->ownVisible);
    // Added by the earning row 1's New button, as the next earning row 3.
    EXPECT_TRUE(view.find("pnlClientTopEarningTopDynamic3"));
    EXPECT_EQ(view.text("edtClientBottonTotalUST"), "7,00");
    EXPECT_EQ(view.find("lblClientOffer"), nullptr) << "labels are no part of the record";

    // A control destroyed is left out, as by the walk.
    delete w("edtClientTopStrangeMarge1");
    EXPECT_TRUE(viewIsTheWalk(*e)) << "after a control was destroyed";
    EXPECT_EQ(e->recordSnapshot().find("edtClientTopStrangeMarge1"), nullptr);
}

// A view taken before the set-up (which hides the payment edits of a calculation and fills the
// controls) follows it.
TEST_F(EditorRecordViewTest, ViewTakenBeforeTheSetUpFollowsIt)
{
    // A calculation, not an invoice: the set-up hides the payment edits for this kind of document.
    const DocumentEditorRequest r = calculation("5");
    writeCalculation("5", "[TEdit]\nOrderNumber=K20240501001\nedtClientMaterialCount1=4\n[TMemo]\nmemClientTopMaterial1=Putz\n"
                          "[TPanel]\npnlClientTopMaterialTopDynamic1=True\npnlClientTopMaterialTopDynamic2=True\n");
    EditorSetup s;
    s.request = r;
    s.paths = launchPaths(r, QStringLiteral("Firma"));
    s.launcher = defaultLauncherSettings(false);
    // Constructed without set-up, so the view is first built over the default controls.
    TfrmDoCalculationForm form;
    ASSERT_TRUE(viewIsTheWalk(form)) << "before the set-up";
    // Before the set-up the invoice target edit is its own visible; after it the same entry must
    // report hidden.
    ASSERT_TRUE(form.recordSnapshot().find("edtClientTopCommonTopInvoiceTarget")->ownVisible);
    // Fills the controls from the record written above; the view taken before must see both the
    // new texts and the hidden edits.
    form.setUp(s, PagePictures());
    EXPECT_TRUE(viewIsTheWalk(form)) << "after the set-up";
    EXPECT_FALSE(form.recordSnapshot().find("edtClientTopCommonTopInvoiceTarget")->ownVisible);
    EXPECT_EQ(form.recordSnapshot().text("memClientTopMaterial1"), "Putz");
}

// The record the window saves is byte for byte what the full walk writes, on the first save (which
// builds the view) and on the saves after further changes.
TEST_F(EditorRecordViewTest, SavedRecordIsWhatTheFullWalkWrites)
{
    ASSERT_TRUE(e);
    // `file` is the record the window saves; `expected` is built next to it by the full walk for
    // comparison.
    const QString file = invoiceFolder() + QStringLiteral("5.INI");
    const QString expected = invoiceFolder() + QStringLiteral("expected.INI");
    const std::pair<const char*, std::function<void()>> rounds[] = {
        {"typing into a row and the remark",
         [&] {
             QTest::keyClicks(w("edtClientTopPurchasePrice2"), "5");
             QTest::keyClicks(w<QPlainTextEdit>("memTopCalculationClientRemark"), "Tor");
         }},
        {"a row added and filled, a row deleted, a description typed",
         [&] {
             click("sbtNewStrange");
             QTest::keyClicks(w<QPlainTextEdit>("memClientTopStrange2"), "Geruest");
             QTest::keyClicks(w("edtClientTopStrangePrice2"), "3");
             click("sbtClientTopMaterialDelete3");
             auto* memo = w<QPlainTextEdit>("memClientTopMaterial1");
             QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(memo, Qt::Key_Return);
             QTest::keyClicks(memo, "matt");
         }},
        {"a wage group changed, rows swapped and the groups hidden",
         [&] {
             w<QComboBox>("cbxClientEarningGroup2")->setCurrentIndex(0);
             click("sbtClientTopMaterialChange2");
             w<QCheckBox>("cbxClientTopOrderShowMaterial")->click();
         }},
    };
    for (const auto& [what, change] : rounds) {
        change();
        // QFile::copy does not overwrite an existing file, so the copy of the previous round is
        // removed first.
        QFile::remove(expected);
        // Starting from a copy of the current record, the sections the walk writes are replaced
        // and everything else stays as saved, so the bytes can match.
        ASSERT_TRUE(QFile::copy(file, expected));
        RecordFields fields = e->fields();
        // The kind is copied into the fields as the window's own save does, so both writes produce
        // the same data section.
        fields.docKind = e->fields().kind();
        // Byte equality needs the save to stamp the same time that clock.now() gives here.
        writeDocumentRecord(expected, fields, e->snapshot(), clock.now());
        ASSERT_TRUE(e->SaveDocumentRecord()) << what;
        const QByteArray saved = bytes(file);
        EXPECT_EQ(saved.toStdString(), bytes(expected).toStdString()) << "after " << what;
    }
    // The last save holds the changes (so the comparison above was not of two unchanged files).
    IniFile rec = record(invoiceFolder(), "5");
    EXPECT_EQ(rec.readString("TPanel", "pnlClientTopMaterialTopDynamic3", ""), "False");
    // Row 1's text with "matt" appended moved to row 2 by the swap of round three; the swap button
    // of row 2 exchanges it with the row above.
    EXPECT_EQ(rec.readString("TMemo", "memClientTopMaterial2", ""), "Fliesen<#13><#10>weiss<#13><#10>matt");  // swapped
    EXPECT_EQ(rec.readString("TMemo", "memClientTopStrange2", ""), "Geruest");
    // The switch clicked once in round three is stored as "0".
    EXPECT_EQ(rec.readString("CalculationSettings", "ShowMaterial", ""), "0");
}
