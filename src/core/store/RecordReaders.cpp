#include "core/store/RecordReaders.h"
#include "core/common/DateUtils.h"
#include "core/common/IniFile.h"
#include "core/common/Parallel.h"
#include "core/common/Profiler.h"
#include "core/common/SafePath.h"
#include "core/common/StringGrid.h"
#include "core/common/UiPorts.h"
#include "core/store/FolderTrouble.h"
#include "core/store/Locks.h"

#include <QFile>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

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

// Reads one record file into the texts of its row: the id column gets the file name up to its first
// ".", every other column its key or the layout's default; print dates in long form become short ones.
// Used from several threads at once (it holds nothing that changes).
class RowReader {
public:
    explicit RowReader(std::vector<ReadColumn> cols) : m_cols(std::move(cols)), m_picker(pickerKeys(m_cols)) {}

    int columns() const { return int(m_cols.size()); }

    // `buffer` takes the file's bytes (one buffer may serve many files). True when the file was there;
    // `opened` (when given) then receives its status as it was read.
    bool read(const QString& folder, const QString& name, QString* out, QByteArray* buffer = nullptr,
              struct stat* opened = nullptr) const
    {
        QVarLengthArray<QString, 40> values(m_picker.size());
        for (int k = 0; k < m_picker.size(); ++k)
            values[k] = m_cols[size_t(m_keyColumn[size_t(k)])].def;
        const bool there = m_picker.pickFile(folder + name, values.data(), nullptr, buffer, opened);
        const int dot = name.indexOf(QLatin1Char('.'));
        for (size_t c = 0, k = 0; c < m_cols.size(); ++c) {
            const ReadColumn& rc = m_cols[c];
            if (rc.isId) {
                out[c] = dot < 0 ? name : name.left(dot);
                continue;
            }
            QString& v = out[c];
            v = std::move(values[qsizetype(k++)]);
            if (rc.longDate) {
                QString shortDate;
                if (TryLongTextToDate(v, shortDate))
                    v = shortDate;  // else the text stays as stored
            }
        }
        return there;
    }

private:
    std::vector<IniKeyPicker::Key> pickerKeys(const std::vector<ReadColumn>& cols)
    {
        std::vector<IniKeyPicker::Key> keys;
        for (size_t c = 0; c < cols.size(); ++c) {
            if (cols[c].isId)
                continue;
            keys.push_back({cols[c].section, cols[c].key});
            m_keyColumn.push_back(int(c));
        }
        return keys;
    }

    std::vector<ReadColumn> m_cols;
    std::vector<int> m_keyColumn;  // the column of each picked key, in picking order
    IniKeyPicker m_picker;
};

// --- What the last full read found ------------------------------------------------------------
//
// A record file is opened again by a full read only when it may have changed since the list's last full
// read. It counts as unchanged when the listing names the same file (its inode number) and its status
// now gives the identity (device, inode), size, modification and change times of the version that read
// found, and only when both times lay at least `SettledAfterNs` before the moment of that read, as the
// file system itself gave that moment (the modification time of the folder, which taking the folder
// lock has just changed; read before any record). A file written in the same tick of the file system's
// clock as the read may have been written again in that tick, with the same size and times: it is read
// again, as version control systems read again an entry written in the same second as their index. The
// change time cannot be set back by any program, so a file put in place with an old modification time
// is still seen as new. Records this program writes are written to a new file that is renamed into
// place: a new identity and times.
//
// Two seconds: the coarsest time step of the file systems a data folder may lie on (FAT, and shares that
// serve it, round to two seconds), which also covers a folder whose times are finer than its files'.
constexpr qint64 SettledAfterNs = 2'000'000'000;

std::function<void(struct stat&)>& statHook()
{
    static std::function<void(struct stat&)> hook;
    return hook;
}

// The status of a record file or folder as the readers see it (following a link); false when it has none.
bool statusOf(const QString& path, struct stat& st)
{
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (statHook())
        statHook()(st);
    return true;
}

qint64 nanoseconds(const struct timespec& t) { return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// One version of a file, as its status tells it from another.
struct FileStamp {
    quint64 device = 0, inode = 0;
    qint64 size = 0, modified = 0, changed = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const struct stat& st)
{
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

// A record file as a full read found it: the inode its listing named, its version and its row.
struct KnownRecord {
    quint64 listed = 0;
    FileStamp stamp;
    std::vector<QString> cells;
};

} // namespace

struct RecordReadCache::Data {
    QString folder;
    RecordKind kind = RecordKind::Customer;
    std::unordered_map<QString, KnownRecord> records;  // only versions settled before their read
};

RecordReadCache::RecordReadCache() : d(std::make_unique<Data>()) {}
RecordReadCache::~RecordReadCache() = default;

void RecordReadCache::clear() { d->records.clear(); }

void setRecordStatHook(std::function<void(struct stat&)> hook) { statHook() = std::move(hook); }

namespace {

// One row of a full read: its texts, and the file as the next read may know it (none when the file may
// change unseen, or was not there).
struct RowRead {
    std::vector<QString> cells;
    std::optional<KnownRecord> known;
};

// Fills the rows of a full read, one file at a time, from any thread: the file's row as the last read
// found it when the file is unchanged, else the file read.
class RowSource {
public:
    RowSource(const RowReader& reader, const QString& folder, const QStringList& names,
              const std::vector<quint64>& listed, const std::unordered_map<QString, KnownRecord>* last,
              std::optional<qint64> readMoment)
        : m_reader(reader), m_folder(folder), m_names(names), m_listed(listed), m_last(last), m_readMoment(readMoment)
    {
    }
    int columns() const { return m_reader.columns(); }
    qsizetype size() const { return m_names.size(); }

    // `buffer` takes the file's bytes (one buffer for all files of a thread).
    void fill(int i, RowRead& out, QByteArray& buffer) const
    {
        const QString& name = m_names[i];
        out.known.reset();
        out.cells.resize(size_t(columns()));
        if (m_last) {
            const auto it = m_last->find(name);
            struct stat st {};
            if (it != m_last->end() && it->second.listed == m_listed[size_t(i)]
                && statusOf(m_folder + name, st) && stampOf(st) == it->second.stamp) {
                out.cells = it->second.cells;
                out.known = it->second;
                return;
            }
        }
        struct stat st {};
        const bool there = m_reader.read(m_folder, name, out.cells.data(), &buffer, m_readMoment ? &st : nullptr);
        if (!there || !m_readMoment)
            return;
        if (statHook())
            statHook()(st);
        const FileStamp stamp = stampOf(st);
        if (stamp.modified + SettledAfterNs <= *m_readMoment && stamp.changed + SettledAfterNs <= *m_readMoment)
            out.known = KnownRecord{m_listed[size_t(i)], stamp, out.cells};
    }

private:
    const RowReader& m_reader;
    const QString& m_folder;
    const QStringList& m_names;
    const std::vector<quint64>& m_listed;
    const std::unordered_map<QString, KnownRecord>* m_last;  // nullptr: every file is read
    std::optional<qint64> m_readMoment;                      // none: nothing is kept for the next read
};

// Reads the rows of many record files on worker threads, while the calling thread takes them in the
// listing's order. The workers stay at most `window` files ahead of the taker, so that a cancelled read
// wastes little and the memory stays bounded. The destructor stops and joins every worker. Waiting
// sides are woken only when someone waits (flags and counters are atomic), which keeps a read of
// thousands of small files from spending its time in wake-ups.
class ParallelRows {
public:
    ParallelRows(const RowSource& source, int threads)
        : m_source(source), m_window(256), m_rows(size_t(m_window)), m_ready(size_t(m_window)),
          m_errors(size_t(m_window))
    {
        for (auto& r : m_ready)
            r.store(false);
        for (int t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
    ~ParallelRows()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop.store(true);
        }
        m_space.notify_all();
        for (std::thread& t : m_workers)
            t.join();
    }
    ParallelRows(const ParallelRows&) = delete;
    ParallelRows& operator=(const ParallelRows&) = delete;

    // The row of file i (taken in order: 0, 1, 2, ...), once it is read; rethrows what reading the file
    // threw. The caller may move its texts out.
    RowRead& take(int i)
    {
        const size_t slot = size_t(i % m_window);
        if (!m_ready[slot].load()) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_takerWaiting.store(true);
            if (m_workersWaiting.load() > 0)
                m_space.notify_all();  // the file we wait for may be the one a worker holds back
            m_readyChanged.wait(lock, [&] { return m_ready[slot].load(); });
            m_takerWaiting.store(false);
        }
        if (m_errors[slot])
            std::rethrow_exception(m_errors[slot]);
        return m_rows[slot];
    }
    // File i has been taken: its slot is free for the file `window` places on.
    void done(int i)
    {
        const size_t slot = size_t(i % m_window);
        for (QString& t : m_rows[slot].cells)
            t = QString();
        m_rows[slot].known.reset();
        m_ready[slot].store(false);
        m_taken.store(i + 1);
        // Waiting workers are woken in batches: each wake-up lets them run a quarter window on.
        if ((i + 1) % (m_window / 4) == 0 && m_workersWaiting.load() > 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_space.notify_all();
        }
    }

private:
    void work()
    {
        QByteArray buffer;  // the bytes of the file at hand, one allocation for all files of this worker
        for (;;) {
            const int i = m_next.fetch_add(1);
            if (i >= m_source.size() || m_stop.load())
                return;
            if (i >= m_taken.load() + m_window) {
                std::unique_lock<std::mutex> lock(m_mutex);
                ++m_workersWaiting;
                m_space.wait(lock, [&] { return m_stop || i < m_taken.load() + m_window; });
                --m_workersWaiting;
                if (m_stop.load())
                    return;
            }
            const size_t slot = size_t(i % m_window);
            try {
                m_source.fill(i, m_rows[slot], buffer);
                m_errors[slot] = nullptr;
            } catch (...) {
                m_errors[slot] = std::current_exception();
            }
            m_ready[slot].store(true);
            if (m_takerWaiting.load()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_readyChanged.notify_one();
            }
        }
    }

    const RowSource& m_source;
    const int m_window;
    std::vector<RowRead> m_rows;  // m_window slots
    std::vector<std::atomic<bool>> m_ready;
    std::vector<std::exception_ptr> m_errors;
    std::mutex m_mutex;
    std::condition_variable m_space, m_readyChanged;
    std::atomic<int> m_next{0}, m_taken{0}, m_workersWaiting{0};
    std::atomic<bool> m_takerWaiting{false};
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_workers;
};

// Worker threads for a read of `files` files: none for a few files, else one per processor this
// process may run on (at most 8).
int readerThreads(qsizetype files)
{
    if (files < 8)
        return 0;
    return usableProcessors(8);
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

namespace {

// The record files of a folder (recordFileNames), with the inode number the listing gives each.
QStringList listRecordFiles(const QString& folder, std::vector<quint64>* inodes)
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
        if (isFile) {
            names << QFile::decodeName(QByteArray(e->d_name, qsizetype(len)));
            if (inodes)
                inodes->push_back(quint64(e->d_ino));
        }
    }
    ::closedir(dir);
    return names;
}

} // namespace

QStringList recordFileNames(const QString& folder) { return listRecordFiles(folder, nullptr); }

bool ReadRecords(RecordKind kind, const QString& folder, StringGrid& grid, const QString& computer,
                 QDateTime& since, QString& worker, const QString& fileName, int startRow, RecordReadCache* cache)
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
    // A folder that can be read but takes no writes (a full disk, read-only) is read without its lock: a
    // record is a whole file, written by rename, so each one is read whole. The user is told once why
    // nothing can be changed there now.
    const FolderTrouble trouble = lock.trouble();
    if (!lock.held() && trouble.kind != FolderTrouble::Kind::NoWrites)
        return false;
    if (!lock.held() && tellFolderTroubleNow(folder, trouble))
        ui::messages().showMessage(readWithoutChangesText(folder, trouble));

    // What the list's last full read found serves a full read of the same folder and kind; the moment of
    // this read, as the file system gives it, decides what the next one may take from this one.
    const bool wholeFolder = fileName.isEmpty();
    std::optional<qint64> readMoment;
    if (cache && wholeFolder) {
        if (cache->d->folder != folder || cache->d->kind != kind) {
            cache->clear();
            cache->d->folder = folder;
            cache->d->kind = kind;
        }
        struct stat st {};
        if (statusOf(folder, st))
            readMoment = nanoseconds(st.st_mtim);
    }

    OptionalSection reading(info.readSection);
    const std::vector<ReadColumn> cols = readColumns(kind);
    GridUpdate update(grid);
    if (grid.colCount() != int(cols.size()))
        applyLayoutTitles(grid, kind);
    // The rows of an earlier read are freed on a thread of their own while this read runs.
    std::jthread disposer;
    if (wholeFolder) {
        std::vector<std::vector<QString>> old = grid.cutRows(2);
        if (old.size() > 1000)
            disposer = std::jthread([rows = std::move(old)]() mutable { rows.clear(); });
        // Row 1 is kept from the earlier read: it starts again empty and shown, as every row after it.
        grid.clearRow(1);
        grid.setRowHeight(1, grid.defaultRowHeight());
    }

    ui::ProgressGuard progressGuard;
    ui::progress().start(QString::fromUtf8(info.progressText), 0, true);
    std::vector<quint64> listed;
    const QStringList names = wholeFolder ? listRecordFiles(folder, &listed) : QStringList{fileName};
    listed.resize(size_t(names.size()));
    ui::progress().setMax(int(names.size()));
    const RowReader reader(cols);
    const bool keep = cache && wholeFolder;
    const RowSource source(reader, folder, names, listed, keep ? &cache->d->records : nullptr,
                           keep ? readMoment : std::nullopt);
    std::unordered_map<QString, KnownRecord> known;  // what the next full read may take from this one
    {
        const int threads = readerThreads(names.size());
        std::optional<ParallelRows> parallel;
        if (threads > 0)
            parallel.emplace(source, threads);
        RowRead own;
        QByteArray buffer;
        for (int i = 0; i < names.size(); ++i) {
            if (!ui::progress().isActive())
                break;
            ui::progress().setPosition(i);
            if (i % 10 == 0)
                ui::busy().processEvents();
            if (i >= 1)
                grid.setRowCount(grid.rowCount() + 1);
            const int row = wholeFolder ? i + 1 : startRow;
            RowRead* read = &own;
            if (parallel) {
                read = &parallel->take(i);
                grid.swapRowCells(row, read->cells);
            } else {
                source.fill(i, own, buffer);
                for (int c = 0; c < source.columns(); ++c)
                    grid.setCell(c, row, own.cells[size_t(c)]);
            }
            if (read->known)
                known.emplace(names[i], std::move(*read->known));
            if (parallel)
                parallel->done(i);
        }
    }
    if (keep)
        cache->d->records.swap(known);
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

std::optional<int> storedStateBits(const IniFile& record)
{
    bool whole = false;
    const int state =
        record.readString(QStringLiteral("TEdit"), QStringLiteral("State"), QString()).trimmed().toInt(&whole);
    return whole ? std::optional<int>(state) : std::nullopt;
}
