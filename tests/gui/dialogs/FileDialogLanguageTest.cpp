// The file and folder dialogs under a system without German, in a test program of its own: the
// program's language set-up changes the whole process, and the environment (CLocaleEnvironment.cpp)
// makes the system's locale C before main, whatever the machine's own.
#include "core/common/Language.h"
#include "core/common/StringGrid.h"
#include "gui/dialogs/FileDialogs.h"
#include "gui/dialogs/SaveToForm.h"
#include "support/ModalTestHelpers.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// What the dialog's detail view shows for one entry, and the columns' texts that it cuts.
struct Columns {
    bool found = false;
    QString size;
    QString date;
    QStringList cut;
};

// The entry `name` in the dialog's detail view, once Qt's file model has read it (it reads on a
// thread of its own) and the view has sized its columns.
Columns columnsOf(QWidget* dialog, const QString& name, bool isFile)
{
    Columns c;
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return c;
    const QAbstractItemModel* m = view->model();
    QPersistentModelIndex entry;  // the view sorts its rows again after they came
    auto look = [&] {
        for (int row = 0; row < m->rowCount(view->rootIndex()); ++row) {
            const QModelIndex i = m->index(row, 0, view->rootIndex());
            if (i.data().toString() != name)
                continue;
            c.found = true;
            entry = i;
            c.size = i.siblingAtColumn(1).data().toString();
            c.date = i.siblingAtColumn(3).data().toString();
            return !c.date.isEmpty() && (!isFile || !c.size.isEmpty());
        }
        return false;
    };
    if (!QTest::qWaitFor(look, 10000))
        return c;
    // A cell's text has the style's margin on either side; a column narrower than that cuts it.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    auto cutTexts = [&] {
        QStringList cut;
        for (int column = 1; column < m->columnCount(view->rootIndex()); ++column) {
            const QString text = QModelIndex(entry).siblingAtColumn(column).data().toString();
            if (view->columnWidth(column) < view->fontMetrics().horizontalAdvance(text) + margins)
                cut << text;
        }
        return cut;
    };
    (void)QTest::qWaitFor([&] { return cutTexts().isEmpty(); }, 2000);  // the view sizes them after a change
    c.cut = cutTexts();
    return c;
}

// With $ZOLMAR_SCREENSHOT_DIR set, a picture of the dialog to look at.
void screenshot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZOLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

class FileDialogLanguage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt's file dialog keeps its columns' widths, its history and last folder in the user's settings
        // ("QtProject.conf"). Here they have a place that cannot be written (a file stands where their
        // folder would be): each dialog starts from Qt's own columns, and the user's stay untouched.
        static testsupport::TempFolder settings;
        settings.write("blocked", "");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.file(QStringLiteral("blocked/config"))));
        installGermanLanguage();
    }

    FileDialogLanguage()
    {
        const QDateTime modified(QDate(2026, 12, 14), QTime(10, 30, 5));
        tmp.write("Angebot.pdf", QByteArray(233051, 'x'));
        tmp.write("Belege/Quittung.pdf", "%PDF-");
        for (const char* name : {"Angebot.pdf", "Belege"}) {
            const timespec times[2] = {{modified.toSecsSinceEpoch(), 0}, {modified.toSecsSinceEpoch(), 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tmp.file(QString::fromLatin1(name))).constData(), times, 0), 0)
                << name;
        }
    }

    testsupport::TempFolder tmp;
};

} // namespace

// Qt's file model writes sizes and dates in the system's locale ("227.59 KiB", "14 Dec 2026
// 10:30:05" under C); the program's file and folder dialogs show them in German, and whole (Qt's
// column widths fit English texts and cut "227,59 KiB" and "Verzeichnis").
TEST_F(FileDialogLanguage, DateAndSizeColumnsAreGermanAndWholeUnderTheCLocale)
{
    StringGrid grid(1, 1);
    TfrmSaveToForm saveTo;
    saveTo.setSourceGrid(&grid);

    struct Case {
        const char* name;
        std::function<void()> open;  // opens the dialog and waits for its end
        QString entry;
        bool isFile;
        QString size;
    };
    const QString date = QStringLiteral("14.12.2026 10:30");
    const Case cases[] = {
        {"the table export's file choice",
         [&] {
             saveTo.findChild<QLineEdit*>(QStringLiteral("edtClientBottomClientClientSaveToFile"))
                 ->setText(tmp.file(QStringLiteral("Export.txt")));
             saveTo.findChild<QToolButton*>(QStringLiteral("btnClientBottomClientClientSaveToFileSeek"))->click();
         },
         QStringLiteral("Angebot.pdf"), true, QString::fromUtf8("227,59 KiB")},
        {"a file to open",
         [&] { chooseFileToOpen(nullptr, QStringLiteral("Grafik laden"), tmp.path(), QStringLiteral("Alle Dateien (*)")); },
         QStringLiteral("Angebot.pdf"), true, QString::fromUtf8("227,59 KiB")},
        {"a file to save",
         [&] {
             chooseFileToSave(nullptr, QStringLiteral("PDF-Datei speichern"), tmp.file(QStringLiteral("R001.pdf")),
                              QStringLiteral("PDF-Dateien (*.pdf)"));
         },
         QStringLiteral("Angebot.pdf"), true, QString::fromUtf8("227,59 KiB")},
        {"a folder", [&] { chooseFolder(nullptr, QStringLiteral("Datenordner wählen"), tmp.path()); },
         QStringLiteral("Belege"), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Columns shown;
        whenModal([&](QWidget* w) {
            shown = columnsOf(w, c.entry, c.isFile);
            screenshot(w, QStringLiteral("file_dialog_") + QString::fromLatin1(c.name).remove('\'').replace(' ', '_'));
            static_cast<QDialog*>(w)->reject();
        });
        c.open();
        ASSERT_TRUE(shown.found);
        EXPECT_EQ(shown.date, date);
        EXPECT_EQ(shown.size, c.size);
        EXPECT_EQ(shown.cut, QStringList()) << "cut in the detail view";
    }
}
