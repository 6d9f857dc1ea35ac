// Fuzz target of the record readers: any bytes as a record file of any kind, read as the lists read
// it (under the folder lock, into a grid), and compared cell by cell with what the INI class reads.
#include "FuzzSupport.h"
#include "core/common/DateUtils.h"
#include "core/common/IniFile.h"
#include "core/common/StringGrid.h"
#include "core/store/GridLayouts.h"
#include "core/store/Locks.h"
#include "core/store/RecordReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const RecordKind kinds[] = {RecordKind::Customer, RecordKind::Article, RecordKind::Calculation,
                                RecordKind::Measuring, RecordKind::Invoice};
    const RecordKind kind = kinds[data[0] % 5];
    const QString folder = fuzz::scratch() + QStringLiteral("data/DataBase/Fuzz/") + kindFolderName(kind)
                           + QLatin1Char('/');
    static bool made = QDir().mkpath(folder + QStringLiteral("../../../../data/DataBase/Fuzz"));
    (void)made;
    QDir().mkpath(folder);
    fuzz::writeFile(folder + QStringLiteral("7.INI"), reinterpret_cast<const char*>(data) + 1, size - 1);

    StringGrid grid;
    applyLayoutTitles(grid, kind);
    QDateTime since;
    QString worker;
    FUZZ_CHECK(ReadRecords(kind, folder, grid, GetLocalComputerName(), since, worker));
    FUZZ_CHECK(grid.rowCount() == 2);
    FUZZ_CHECK(!QFile::exists(folder + FolderLockFile));

    int n = 0;
    const LayoutColumn* cols = layoutColumns(kind, n);
    FUZZ_CHECK(grid.colCount() == n);
    const IniFile ini(folder + QStringLiteral("7.INI"));
    for (int c = 0; c < n; ++c) {
        if (!cols[c].section) {
            FUZZ_CHECK(grid.cell(c, 1) == QStringLiteral("7"));
            continue;
        }
        QString v = ini.readString(QString::fromLatin1(cols[c].section), QString::fromLatin1(cols[c].key),
                                   QString::fromUtf8(cols[c].def));
        QString shortDate;
        if (kind == RecordKind::Invoice
            && (c == ColInvoicePrintDate || c == ColInvoicePrintDateRemI || c == ColInvoicePrintDateRemII)
            && TryLongTextToDate(v, shortDate))
            v = shortDate;
        FUZZ_CHECK(grid.cell(c, 1) == v);
    }
    // The one-file read into a given row gives the same row.
    const QStringList full = grid.rowTexts(1);
    grid.clearRow(1);
    FUZZ_CHECK(ReadRecords(kind, folder, grid, GetLocalComputerName(), since, worker, QStringLiteral("7.INI"), 1));
    FUZZ_CHECK(grid.rowTexts(1) == full);
    return 0;
}
