#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class IniRewrite;

// One call of a save as the last save made it (kept by IniRepeat, compared by IniRepeatWriter).
struct IniRepeatCall {
    enum Kind : quint8 { Exists, Read, Erase, Delete, Write };
    Kind kind = Write;
    bool found = false;  // Exists and Read: whether the key was there
    qint32 spot = -1;    // Read and Write: the line of the key in the kept text
    QString section, key;
    QString value;       // Write: the value of the last save; Read: the text read
    QString lines;       // Write by writeLines: the text before its line breaks were escaped
};

// Saving the same keys of one INI file again and again. The document editor writes thousands of keys
// per save, and from one save to the next mostly nothing but a time stamp changes; reading, indexing
// and matching the whole file for that each time costs many times the write itself.
//
// `IniRepeat` is what one save leaves for the next (one per file, kept as long as the saves go on).
// `IniRepeatWriter` takes one save's calls, as an IniRewrite does, and gives exactly the bytes an
// IniRewrite would give:
// - When the file still holds the text the last save wrote and the calls are the ones of the last
//   save (the same removals, reads and writes of the same sections and keys, in the same order),
//   only the values that changed are put into that text, each into its line.
// - Otherwise the calls go to an IniRewrite. After it has written, the same calls are made once more
//   on the text written; when they leave that text exactly as it is, the text is kept for the next
//   save together with the line each call found. (A text that a second pass would still change, such
//   as the first save of an old file, is not kept; the save after it then is.)
class IniRepeat {
public:
    IniRepeat();
    ~IniRepeat();
    IniRepeat(const IniRepeat&) = delete;
    IniRepeat& operator=(const IniRepeat&) = delete;

    // Whether a text written to `fileName` is kept (the next save takes the short way when the file
    // still holds it and the calls are the same).
    bool holds(const QString& fileName) const;
    void forget();
    // How many saves took the short way so far.
    int shortSaves() const { return m_shortSaves; }

private:
    friend class IniRepeatWriter;
    struct Image;
    std::unique_ptr<Image> d;
    int m_shortSaves = 0;
    QByteArray m_readBuffer;  // the file as read at the start of a save, its room kept from save to save
};

// One save's calls with an IniRepeat; the calls of IniRewrite.
class IniRepeatWriter {
public:
    // Reads the file (a missing file reads as empty; one that cannot be read throws ZError).
    IniRepeatWriter(const QString& fileName, IniRepeat& repeat);
    ~IniRepeatWriter();
    IniRepeatWriter(const IniRepeatWriter&) = delete;
    IniRepeatWriter& operator=(const IniRepeatWriter&) = delete;

    bool valueExists(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& def) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    void writeString(const QString& section, const QString& key, const QString& value)
    {
        // Most writes of a save are the last save's call with the very same texts: those are passed
        // here, without a call. (The same data and size is the same text.)
        if (m_next != m_end && m_next->kind == IniRepeatCall::Write && same(m_next->value, value) && same(m_next->key, key)
            && same(m_next->section, section)) {
            ++m_next;
            return;
        }
        writeChanged(section, key, value);
    }
    void writeBool(const QString& section, const QString& key, bool value);
    // writeString(section, key, EscapeLineBreaks(text)); a text that is the same as at the last save
    // is not escaped again.
    void writeLines(const QString& section, const QString& key, const QString& text)
    {
        if (m_next != m_end && m_next->kind == IniRepeatCall::Write && !m_next->lines.isNull()
            && same(m_next->lines, text) && same(m_next->key, key) && same(m_next->section, section)) {
            ++m_next;
            return;
        }
        writeLinesChanged(section, key, text);
    }

    // Writes the new text atomically when anything changed; throws ZError when the file cannot be
    // written. False when the calls turned out not to be the ones of the last save: then nothing was
    // written, the IniRepeat is emptied, and the caller makes its calls again on a new writer. A writer
    // given up before (destroyed without updateFile) empties the IniRepeat too. Called once more, it
    // writes nothing and gives the same answer (false after a write that threw).
    [[nodiscard]] bool updateFile();

private:
    struct State;
    static bool same(const QString& a, const QString& b)
    {
        return a.constData() == b.constData() && a.size() == b.size();
    }
    void writeChanged(const QString& section, const QString& key, const QString& value);
    void writeLinesChanged(const QString& section, const QString& key, const QString& text);
    // The next call of the last save that this one must repeat; both null when the save takes the long way.
    IniRepeatCall* expect(IniRepeatCall::Kind kind, const QString& section, const QString& key) const;

    std::unique_ptr<State> d;
    mutable IniRepeatCall* m_next = nullptr;
    mutable IniRepeatCall* m_end = nullptr;
};
