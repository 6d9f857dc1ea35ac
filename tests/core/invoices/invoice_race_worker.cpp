// A worker of the pay-and-remind race test, standing for one computer. Usage:
//   invoice_race_worker <data folder> pay D    pays invoice 1 once, D ms after reading the list
//                                               (retrying while it is locked)
//   invoice_race_worker <data folder> remind N  gives invoice 1 its first reminder N times, each time
//                                               through the overdue list built once at the start, with
//                                               an editor that saves the State it is handed
// Exit codes: 0 done, 2 usage, 4 gave up, 5 error.
#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/invoices/InvoiceActions.h"
#include "core/lists/ListTabs.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

namespace {
class ShortSleeper : public Sleeper {
public:
    void sleep(int) override { QThread::usleep(3000); }
};

int storedState(const QString& folder)
{
    IniFile ini(folder + QStringLiteral("1.INI"));
    return ini.readString(QStringLiteral("TEdit"), QStringLiteral("State"), QStringLiteral("0")).toInt();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ShortSleeper sleeper;
    setAppSleeper(&sleeper);
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    const QString mode = QString::fromLocal8Bit(argv[2]);
    testsupport::ScriptedMessages messages;
    testsupport::ScriptedInput input;
    try {
        StringGrid invoices(InvoiceColCount, 2);
        StringGrid list(InvoiceColCount, 2);
        lists::ListTab invoiceTab(lists::listSpec(lists::ListId::Invoice), invoices, {});
        lists::ListTab listTab(lists::listSpec(lists::ListId::Invoice), list, {});
        const QString folder = invoiceTab.folder();
        QDateTime since;
        QString worker;
        bool read = false;
        for (int attempt = 0; attempt < 100 && !read; ++attempt)
            read = ReadAllInvoiceData(folder, invoices, GetLocalComputerName(), since, worker);
        if (!read)
            return 4;
        invoices::InvoiceHooks hooks;
        hooks.openEditor = [&](const DocumentEditorRequest& c) {
            // What the editor's OK does with the bits it was handed.
            IniFile ini(folder + c.targetId + QStringLiteral(".INI"), IniFile::Mode::Cached);
            ini.writeString(QStringLiteral("TEdit"), QStringLiteral("State"), QString::number(c.state));
            ini.updateFile();
        };
        // The payment waits until the reminding computer has read its list (a file it leaves), so that
        // the race is always the one of a list built before the payment.
        const QString listed = appState().dataPath + QStringLiteral("remind.listed");
        if (mode == QLatin1String("pay")) {
            for (int wait = 0; wait < 30000 && !QFileInfo::exists(listed); ++wait)
                QThread::usleep(1000);
            invoices::InvoiceListActions actions(invoiceTab, hooks);
            if (argc == 4)
                QThread::msleep(ulong(atoi(argv[3])));
            for (int attempt = 0; attempt < 20000 && !(storedState(folder) & 4); ++attempt) {
                messages.answers = {ui::mrYes, ui::mrNo};
                input.answers = {{true, QStringLiteral("119,00")}};
                actions.markCurrentPaid();
                QThread::usleep(200);
            }
            return (storedState(folder) & 4) ? 0 : 4;
        }
        if (mode == QLatin1String("remind") && argc == 4) {
            invoices::ReminderListActions overdue(invoices::ReminderKind::Overdue, invoiceTab, listTab, hooks, {});
            overdue.rebuild(false);  // from the invoice grid read once: stale after the payment
            QFile(listed).open(QIODevice::WriteOnly);
            for (int k = atoi(argv[3]); k > 0; --k) {
                overdue.selectCurrent();
                QThread::msleep(2);
            }
            if (qEnvironmentVariableIsSet("RACE_DEBUG"))
                std::fprintf(stderr, "remind messages: %s\n", qPrintable(messages.all.join(QStringLiteral(" | "))));
            return 0;
        }
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 5;
    }
}
