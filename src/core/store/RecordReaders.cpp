#include "core/store/RecordReaders.h"
#include "core/common/DateUtils.h"
#include "core/common/IniFile.h"
#include "core/common/Profiler.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/Locks.h"

#include <QFile>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct KindInfo {
    const char* progressText;
    const char* wholeSection;  // profiler sections; nullptr: not timed
    const char* waitSection;
    const char* readSection;
};

KindInfo kindInfo(RecordKind kind)
{
    switch (kind) {
    case RecordKind::Article: return {"Lese Artikeldaten ...", nullptr, nullptr, nullptr};
    case RecordKind::Customer:
        return {"Lese Kundendaten ...", "InReadAllCustomerData", "ReadAllCustomerData1", "ReadData"};
    case RecordKind::Calculation:
        return {"Lese Kalkulationsdaten ...", "InReadAllCalculationData", nullptr, "ReadData"};
    case RecordKind::Measuring:
        // The measurement reader is timed under the calculation reader's names.
        return {"Lese Aufmaßdaten ...", "InReadAllCalculationData", "ReadAllCalculationData1", "ReadData"};
    case RecordKind::Invoice: return {"Lese Rechnungsdaten ...", nullptr, nullptr, nullptr};
    }
    return {"", nullptr, nullptr, nullptr};
}

// A profiler section that may be absent.
class OptionalSection {
public:
    explicit OptionalSection(const char* name)
    {
        if (name)
            m_section.emplace(QString::fromLatin1(name));
    }
    void stop() { m_section.reset(); }

private:
    std::optional<ProfilerSection> m_section;
};

// One column as the reader needs it, with the names already as QString.
struct ReadColumn {
    QString section;
    QString key;
    QString def;
    bool isId = false;
    bool longDate = false;
};

std::vector<ReadColumn> readColumns(RecordKind kind)
{
    int n = 0;
    const LayoutColumn* cols = layoutColumns(kind, n);
    std::vector<ReadColumn> r(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        ReadColumn& rc = r[size_t(c)];
        rc.isId = cols[c].section == nullptr;
        if (!rc.isId) {
            rc.section = QString::fromLatin1(cols[c].section);
            rc.key = QString::fromLatin1(cols[c].key);
        }
        rc.def = QString::fromUtf8(cols[c].def);
        rc.longDate = kind == RecordKind::Invoice
                      && (c == ColInvoicePrintDate || c == ColInvoicePrintDateRemI || c == ColInvoicePrintDateRemII);
    }
    return r;
}

void readFileIntoRow(const std::vector<ReadColumn>& cols, const QString& folder, const QString& name, StringGrid& grid,
                     int row)
{
    const IniFile ini(folder + name);
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString id = dot < 0 ? name : name.left(dot);
    for (size_t c = 0; c < cols.size(); ++c) {
        const ReadColumn& rc = cols[c];
        if (rc.isId) {
            grid.setCell(int(c), row, id);
            continue;
        }
        QString v = ini.readString(rc.section, rc.key, rc.def);
        if (rc.longDate) {
            QString shortDate;
            if (TryLongTextToDate(v, shortDate))
                v = shortDate;  // else the text stays as stored
        }
        grid.setCell(int(c), row, v);
    }
}

bool endsWithIni(const char* name, size_t len)
{
    if (len < 4)
        return false;
    const char* e = name + len - 4;
    // Exactly ".INI", as the writers name the files: a "12.ini" would be read under an id whose
    // writes went to another file "12.INI" on a case-sensitive file system.
    return e[0] == '.' && e[1] == 'I' && e[2] == 'N' && e[3] == 'I';
}

} // namespace

QStringList recordFileNames(const QString& folder)
{
    QStringList names;
    const QByteArray dirName = QFile::encodeName(folder);
    DIR* dir = ::opendir(dirName.constData());
    if (!dir)
        return names;
    while (const dirent* e = ::readdir(dir)) {
        const size_t len = strlen(e->d_name);
        if (e->d_name[0] == '.' || !endsWithIni(e->d_name, len))
            continue;
        bool isFile = e->d_type == DT_REG;
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st {};
            const QByteArray full = dirName + QByteArray(e->d_name, qsizetype(len));
            isFile = ::stat(full.constData(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (isFile)
            names << QFile::decodeName(QByteArray(e->d_name, qsizetype(len)));
    }
    ::closedir(dir);
    return names;
}

bool ReadRecords(RecordKind kind, const QString& folder, StringGrid& grid, const QString& computer,
                 QDateTime& since, QString& worker, const QString& fileName, int startRow)
{
    const KindInfo info = kindInfo(kind);
    ui::BusyCursor cursor;
    OptionalSection whole(info.wholeSection);
    if (!fileName.isEmpty())
        checkedPathPart(fileName);

    OptionalSection wait(info.waitSection);
    FolderLock lock(folder, computer);
    wait.stop();
    since = lock.since();
    worker = lock.worker();
    if (!lock.held())
        return false;

    OptionalSection reading(info.readSection);
    const std::vector<ReadColumn> cols = readColumns(kind);
    GridUpdate update(grid);
    if (grid.colCount() != int(cols.size()))
        applyLayoutTitles(grid, kind);
    if (fileName.isEmpty()) {
        grid.setRowCount(2);
        grid.clearRow(1);
    }

    ui::ProgressGuard progressGuard;
    ui::progress().start(QString::fromUtf8(info.progressText), 0, true);
    const QStringList names = fileName.isEmpty() ? recordFileNames(folder) : QStringList{fileName};
    ui::progress().setMax(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        if (!ui::progress().isActive())
            break;
        ui::progress().setPosition(i);
        if (i % 10 == 0)
            ui::busy().processEvents();
        if (i >= 1)
            grid.setRowCount(grid.rowCount() + 1);
        const int row = fileName.isEmpty() ? i + 1 : startRow;
        readFileIntoRow(cols, folder, names[i], grid, row);
    }
    return true;
}

bool ReadAllArticleData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                        QString& worker)
{
    return ReadRecords(RecordKind::Article, folder, grid, computer, since, worker);
}

bool ReadAllCustomerData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                         QString& worker)
{
    return ReadRecords(RecordKind::Customer, folder, grid, computer, since, worker);
}

bool ReadAllCalculationData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                            QString& worker, const QString& fileName, int startRow)
{
    return ReadRecords(RecordKind::Calculation, folder, grid, computer, since, worker, fileName, startRow);
}

bool ReadAllMeasuringData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                          QString& worker, const QString& fileName, int startRow)
{
    return ReadRecords(RecordKind::Measuring, folder, grid, computer, since, worker, fileName, startRow);
}

bool ReadAllInvoiceData(const QString& folder, StringGrid& grid, const QString& computer, QDateTime& since,
                        QString& worker, const QString& fileName, int startRow)
{
    return ReadRecords(RecordKind::Invoice, folder, grid, computer, since, worker, fileName, startRow);
}
