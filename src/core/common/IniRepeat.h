#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

class IniRewrite;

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
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeBool(const QString& section, const QString& key, bool value);
    // writeString(section, key, EscapeLineBreaks(text)); a text that is the same as at the last save
    // is not escaped again.
    void writeLines(const QString& section, const QString& key, const QString& text);

    // Writes the new text atomically when anything changed; throws ZError when the file cannot be
    // written. False when the calls turned out not to be the ones of the last save: then nothing was
    // written, the IniRepeat is emptied, and the caller makes its calls again on a new writer.
    [[nodiscard]] bool updateFile();

private:
    struct State;
    std::unique_ptr<State> d;
};
