// A worker of the creation race test, standing for one computer. Usage:
//   creation_race_worker <data folder> <name> <count>
// makes <count> invoices for customer 3 through the invoice road, from an invoice list read once at
// the start (so its new ids clash with the other computer's), with an editor that saves "<name>#<k>"
// as the record's Maker. Exit codes: 0 done, 2 usage, 4 gave up, 5 error.
#include "core/calculations/DocumentCreation.h"
#include "core/common/AppState.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/Seams.h"
#include "core/common/StringGrid.h"
#include "core/lists/ListTabs.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {
class ShortSleeper : public Sleeper {
public:
    void sleep(int) override { QThread::usleep(3000); }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    ShortSleeper sleeper;
    setAppSleeper(&sleeper);
    appState().dataPath = QString::fromLocal8Bit(argv[1]);
    appState().currentCompany = QStringLiteral("Firma");
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = atoi(argv[3]);
    testsupport::ScriptedMessages messages;
    try {
        StringGrid customers(CustomerColCount, 2), calcs(CalculationColCount, 2), invoices(InvoiceColCount, 2);
        for (auto [g, k] : {std::pair{&customers, RecordKind::Customer}, {&calcs, RecordKind::Calculation},
                            {&invoices, RecordKind::Invoice}})
            applyLayoutTitles(*g, k);
        lists::ListTab calcTab(lists::listSpec(lists::ListId::Calculation), calcs, {});
        lists::ListTab invoiceTab(lists::listSpec(lists::ListId::Invoice), invoices, {});
        QDateTime since;
        QString worker;
        bool read = false;
        for (int attempt = 0; attempt < 100 && !read; ++attempt)
            read = ReadRecords(RecordKind::Customer, currentRecordFolder(RecordKind::Customer), customers,
                               GetLocalComputerName(), since, worker)
                   && ReadRecords(RecordKind::Invoice, invoiceTab.folder(), invoices, GetLocalComputerName(), since,
                                  worker);
        if (!read)
            return 4;
        int k = 0;
        calculations::CreationHooks h;
        h.customers = &customers;
        h.calculations = &calcs;
        h.invoices = &invoices;
        h.calculationTab = &calcTab;
        h.invoiceTab = &invoiceTab;
        h.openEditor = [&](const DocumentEditorRequest& r) {
            IniFile ini(invoiceTab.folder() + r.targetId + QStringLiteral(".INI"), IniFile::Mode::Cached);
            ini.writeString(QStringLiteral("Data"), QStringLiteral("Maker"), name + QLatin1Char('#') + QString::number(k));
            ini.updateFile();
            return true;
        };
        calculations::DocumentCreation creation(h);
        for (int attempt = 0; attempt < 20000 && k < count; ++attempt) {
            customers.setCurrentRow(1);
            if (creation.run(calculations::Road::Invoice, calculations::Trigger::CustomerToBill))
                ++k;
        }
        return k == count ? 0 : 4;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText(e)));
        return 5;
    }
}
