#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QByteArrayView>
#include <memory>
#include <vector>

struct stat;

// An INI file as the program stores every record and setting.
//
// - Section and key names are trimmed and compared without regard to case; the first occurrence wins.
// - The file order is kept: a rewritten key keeps its line, a new key goes to the end of its section,
//   a new section to the end of the file after one empty line. Lines that are not touched are written
//   back exactly as they were read (byte for byte; only their line ends become CR LF). A key written
//   with the text it already holds is not touched.
// - Reading takes CR, LF and CR LF as line ends and skips a UTF-8 BOM; writing is UTF-8 without BOM,
//   CR LF. Bytes that are not UTF-8 read as U+FFFD but stay in the file as they are.
// - Only lines starting with ";" are comments.
// - A value never carries a raw CR or LF into the file: they are stored as "<#13>" and "<#10>".
//   Names containing "]", "=", CR or LF are refused. Reads hand back the stored text unchanged.
// - A missing file reads as empty; a file that exists but cannot be read throws ZError.
// - Every write is atomic (temporary file in the same folder, then rename).
// - Immediate mode writes the file after each change; cached mode writes once in updateFile()
//   (the destructor writes pending changes too, but cannot report a failure: call updateFile()).
class IniFile {
public:
    enum class Mode { Immediate, Cached };

    explicit IniFile(const QString& fileName, Mode mode = Mode::Immediate);
    // An INI text held in memory, in cached mode: updateFile() writes it into `fileName`. With an empty
    // `fileName` it is never written (also not by the destructor): a text to read or to change in memory.
    IniFile(const QString& fileName, const QByteArray& text);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& fileName() const { return m_fileName; }

    // When set, a write creates the file's missing parent folders. Off by default: the store must
    // never create the data folder itself on a share that is not mounted.
    void setCreateFolders(bool on) { m_createFolders = on; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    // Accepts "," and "." as decimal separator.
    double readFloat(const QString& section, const QString& key, double def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeFloat(const QString& section, const QString& key, double value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSections() const;
    // Key names of a section in file order (first occurrence of each).
    QStringList readSection(const QString& section) const;
    // "key=value" lines of a section in file order.
    QStringList readSectionValues(const QString& section) const;

    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // Writes pending changes (cached mode); throws ZError when the file cannot be written.
    void updateFile();
    bool isDirty() const { return m_dirty; }

    // The text the file would contain now (CR LF, UTF-8 without BOM).
    QByteArray serialize() const;

    static QString escapeLineBreaks(const QString& value);

private:
    // The file is kept as read (m_raw, bytes); every entry of m_lines is a slice of it until it is
    // changed, so untouched lines go back byte for byte, whatever their encoding. A changed or new line
    // holds its own UTF-8 text in m_own. Lines that are neither keys nor section headers (blank lines,
    // comments, anything else) are kept together as one entry per run, so that a file of nothing but
    // line ends costs next to nothing beyond its own bytes.
    struct Line {
        quint32 start = 0;  // offset in m_raw, or index in m_own when owned
        quint32 len = 0;    // bytes of the text, without its line end; kOwned/kHeader flags in the top bits
        quint32 eq = 0;     // key lines: position of "=" in the text; 0: not a key line
    };
    static constexpr quint32 kOwned = 0x80000000u;
    static constexpr quint32 kHeader = 0x40000000u;
    static constexpr quint32 kLenMask = 0x3FFFFFFFu;

    void load();
    void parse(QByteArray data);
    QByteArrayView text(const Line& l) const;
    QByteArrayView key(const Line& l) const;
    QByteArrayView value(const Line& l) const;
    QByteArrayView sectionName(int section) const;
    // Section `s` (1-based; 0 is the nameless head) runs over the lines [first, end).
    int sectionCount() const { return int(m_headers.size()); }
    quint32 sectionFirst(int s) const { return s == 0 ? 0 : m_headers[size_t(s - 1)] + 1; }
    quint32 sectionEnd(int s) const { return s < sectionCount() ? m_headers[size_t(s)] : quint32(m_lines.size()); }
    int findSection(QStringView name) const;
    int sectionForWrite(const QString& name);
    int findLine(int section, QStringView key) const;
    const Line* findLine(const QString& section, const QString& key) const;
    // One entry per key of a section (its first line when a key repeats), made by `entry` from the line.
    template <class Entry>
    QStringList keyLines(const QString& section, Entry&& entry) const;
    void buildIndex() const;
    void insertLine(quint32 at, const Line& line);
    void eraseLines(const std::vector<quint32>& sortedLines);
    Line ownLine(const QByteArray& text, quint32 eq, quint32 flags = 0);
    // Splits a run of other lines so that its trailing blank lines stand alone; returns the entry where
    // a new key of the section goes.
    quint32 insertPointOf(int section);
    bool endsBlank(const Line& l) const;
    void changed();
    static void checkName(const QString& name);

    QString m_fileName;
    Mode m_mode;
    bool m_dirty = false;
    bool m_createFolders = false;
    QByteArray m_raw;                // the file as read
    std::vector<QByteArray> m_own;   // texts of changed and new lines
    std::vector<Line> m_lines;       // every line in file order, section headers included
    std::vector<quint32> m_headers;  // the line of each section header, ascending
    // Key lookup, built on demand: (folded hash of section and key, line), sorted; first sections only.
    mutable std::vector<std::pair<quint32, quint32>> m_index;
    mutable bool m_indexed = false;
    mutable int m_lookups = 0;
};

// Many changes to one INI file in one pass, giving exactly the bytes that the same calls on a cached
// IniFile give: the removals first (eraseSection, deleteKey), then the writes. The old text is read
// and indexed once; every write finds its line through that index and is remembered, and text()
// puts the new text together in one buffer of its final size: the old lines in their order (those not
// touched byte for byte), each section's new keys behind its last line that is not blank, the new
// sections at the end. Reads see the text as read, less what was removed (writes are not seen).
// For writers that set hundreds of keys at once, such as the document record.
class IniRewrite {
public:
    // Reads `fileName` (a missing file reads as empty; one that cannot be read throws ZError).
    explicit IniRewrite(const QString& fileName);
    ~IniRewrite();
    IniRewrite(const IniRewrite&) = delete;
    IniRewrite& operator=(const IniRewrite&) = delete;

    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;

    // Removals; they must come before the first write.
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBool(const QString& section, const QString& key, bool value);

    // True when the text differs from the file's (as IniFile::isDirty).
    bool isDirty() const;
    // The new text (CR LF, UTF-8 without BOM), as IniFile::serialize would give it.
    QByteArray text() const;
    // Writes the new text atomically when anything changed, as IniFile::updateFile does (folders are
    // never created); throws ZError when the file cannot be written.
    void updateFile();

    // For IniRepeat, which makes the same calls save after save:
    // - the text of the file as already read, instead of reading it;
    IniRewrite(const QString& fileName, QByteArray text);
    // - where the last read or write went: the line of the text read holding the key it found
    //   (0-based, counted as the lines of that text), -1 when a read found none, -2 - i for the i-th
    //   new key;
    qint64 lastPlace() const;
    // - a key line of the text read: where it starts in that text, its length without the line end,
    //   where its "=" is and where its trimmed name is in it, all in bytes;
    struct LineSpan {
        qsizetype start = 0, len = 0, eq = 0, keyStart = 0, keyLen = 0;
    };
    LineSpan lineSpan(qint64 line) const;
    // - text(), and where the line of each new key starts in it;
    QByteArray text(std::vector<qsizetype>* newKeyLines) const;
    // - the rule every write follows: true when writing `value` leaves a stored value `old` as it is
    //   (the same text, also when it reads so from bytes that are not UTF-8); else `bytes` receives
    //   what is stored instead (line breaks escaped, UTF-8);
    static bool keepsValue(QByteArrayView old, const QString& value, QByteArray& bytes);
    // - the text a read gives for stored value bytes;
    static QString valueText(QByteArrayView stored);
    // - the reading of the constructor (false for a missing file; ZError when it cannot be read) and
    //   the checks and the atomic write of updateFile().
    static bool readText(const QString& fileName, QByteArray& text);
    static void writeText(const QString& fileName, const QByteArray& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Reads a fixed set of keys from many INI texts, one pass over each, with exactly the lookup rules of
// IniFile (trimmed names without regard to case, the first section and the first key of a name win).
// The record readers use it for thousands of files; one picker may serve several threads at once.
class IniKeyPicker {
public:
    struct Key {
        QString section;
        QString key;
    };
    explicit IniKeyPicker(const std::vector<Key>& keys);
    ~IniKeyPicker();
    IniKeyPicker(const IniKeyPicker&) = delete;
    IniKeyPicker& operator=(const IniKeyPicker&) = delete;

    int size() const { return m_count; }
    // values[i] := the stored text of keys[i]; left as it is (the default) when the key is missing.
    // found[i] (when given) tells which keys were there.
    void pick(QByteArrayView data, QString* values, bool* found = nullptr) const;
    // The same from a file; false when there is no such file (then no key is found). A file that exists
    // but cannot be read throws ZError, as IniFile does. `buffer` (when given) receives the file's bytes,
    // so that a caller reading many files can keep one buffer for all of them. `opened` (when given)
    // receives the status of the file that was read (its fstat), to tell this version of it from another.
    bool pickFile(const QString& fileName, QString* values, bool* found = nullptr, QByteArray* buffer = nullptr,
                  struct stat* opened = nullptr) const;

private:
    struct Sections;
    std::unique_ptr<Sections> m_sections;
    int m_count = 0;
};
