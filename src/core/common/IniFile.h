#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

// An INI file as the program stores every record and setting.
//
// - Section and key names are trimmed and compared without regard to case; the first occurrence wins.
// - The file order is kept: a rewritten key keeps its line, a new key goes to the end of its section,
//   a new section to the end of the file after one empty line. Lines that are not touched are written
//   back exactly as they were read.
// - Reading accepts LF and CR LF and skips a UTF-8 BOM; writing is UTF-8 without BOM, CR LF.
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
    // A line is a slice of the text as read (m_text) until it is changed; a changed or new line holds
    // its own text. Keys and values are slices of the line's text, so reading a file allocates
    // almost nothing per line.
    struct Line {
        qsizetype start = 0;     // the line's text: [start, start + len) of m_text or of own
        qsizetype len = 0;
        qsizetype keyStart = 0;  // trimmed key, relative to the line's text
        qsizetype keyLen = 0;
        qsizetype valueStart = 0;  // the value runs from here to the end of the line
        QString own;
        bool owned = false;
        bool isKey = false;
    };
    struct Section {
        QString rawHeader;  // header line as read, empty for the nameless head of the file
        QString name;
        std::vector<Line> lines;
        // Key lookup, built on first use: (case-insensitive hash of the key, line), sorted.
        mutable std::vector<std::pair<size_t, int>> index;
        mutable bool indexed = false;
        mutable int lookups = 0;
    };

    void load();
    void parse(const QByteArray& data);
    QStringView lineText(const Line& l) const;
    QStringView lineKey(const Line& l) const;
    QStringView lineValue(const Line& l) const;
    static bool isBlank(QStringView text);
    Section* findSection(QStringView name);
    const Section* findSection(QStringView name) const;
    Section& sectionForWrite(const QString& name);
    int findLineIndex(const Section& s, QStringView key) const;
    const Line* findLine(const QString& section, const QString& key) const;
    // One entry per key of a section (its first line when a key repeats), made by `entry` from the line.
    template <class Entry>
    QStringList keyLines(const QString& section, Entry&& entry) const;
    void buildIndex(const Section& s) const;
    void changed();
    static void checkName(const QString& name);

    QString m_fileName;
    Mode m_mode;
    bool m_dirty = false;
    bool m_createFolders = false;
    QString m_text;                   // the file as read, decoded once
    std::vector<Section> m_sections;  // m_sections[0] is the nameless head (lines before any section)
};
