// Fuzz target of the INI class: any bytes as a file. Checks besides the sanitizers: reading never
// fails, the text written back reads the same, writing it again changes nothing, a written value
// reads back, the one-pass key picker finds exactly what the class finds, and saves repeated through
// IniRepeat give the bytes of IniRewrite.
#include "FuzzSupport.h"
#include "core/common/Error.h"
#include "core/common/IniFile.h"
#include "core/common/IniRepeat.h"

#include <vector>

namespace {

struct Snapshot {
    QStringList sections;
    std::vector<QStringList> values;  // readSectionValues of each section
};

Snapshot snapshot(const IniFile& ini)
{
    Snapshot s;
    s.sections = ini.readSections();
    for (const QString& name : s.sections)
        s.values.push_back(ini.readSectionValues(name));
    return s;
}

bool operator==(const Snapshot& a, const Snapshot& b) { return a.sections == b.sections && a.values == b.values; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = fuzz::scratch() + QStringLiteral("fuzz.ini");
    fuzz::writeFile(file, reinterpret_cast<const char*>(data), size);
    IniFile ini(file, IniFile::Mode::Cached);
    const Snapshot before = snapshot(ini);

    // The picker against the class, on the keys the file holds (and one it does not).
    std::vector<IniKeyPicker::Key> keys;
    for (size_t s = 0; s < size_t(before.sections.size()) && keys.size() < 64; ++s)
        for (const QString& kv : ini.readSection(before.sections[qsizetype(s)]))
            keys.push_back({before.sections[qsizetype(s)], kv});
    keys.push_back({QStringLiteral("Data"), QStringLiteral("Firma")});
    {
        IniKeyPicker picker(keys);
        std::vector<QString> values(keys.size(), QStringLiteral("\x01"));
        std::vector<char> found(keys.size());
        picker.pick(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)), values.data(),
                    reinterpret_cast<bool*>(found.data()));
        for (size_t i = 0; i < keys.size(); ++i) {
            FUZZ_CHECK(values[i] == ini.readString(keys[i].section, keys[i].key, QStringLiteral("\x01")));
            FUZZ_CHECK(bool(found[i]) == ini.valueExists(keys[i].section, keys[i].key));
        }
    }

    // Saves that erase a section and write the file's own keys (and new ones) with changing values, as
    // the document record does: through IniRepeat the bytes of IniRewrite, save after save.
    {
        const QString plain = fuzz::scratch() + QStringLiteral("plain.ini");
        fuzz::writeFile(plain, reinterpret_cast<const char*>(data), size);
        fuzz::writeFile(file, reinterpret_cast<const char*>(data), size);
        IniRepeat repeat;
        bool refused = false;
        for (int save = 0; save < 4 && !refused; ++save) {
            auto calls = [&](auto& w) {
                w.eraseSection(QStringLiteral("TPanel"));
                for (size_t k = 0; k < keys.size(); ++k)
                    w.writeString(keys[k].section, keys[k].key, QString::number(int(k) % (save + 1)));
                w.writeString(QStringLiteral("TPanel"), QStringLiteral("pnl1"), save % 2 ? QStringLiteral("True") : QStringLiteral("False"));
                w.writeLines(QStringLiteral("TMemo"), QStringLiteral("mem1"), save < 2 ? QStringLiteral("a\r\nb") : QStringLiteral("c"));
            };
            try {
                for (int attempt = 0;; ++attempt) {
                    IniRepeatWriter w(file, repeat);
                    calls(w);
                    if (w.updateFile() || attempt > 0)
                        break;
                }
            } catch (const ZError&) {
                refused = true;  // a name of the file that a write refuses
                continue;
            }
            IniRewrite r(plain);
            r.eraseSection(QStringLiteral("TPanel"));
            for (size_t k = 0; k < keys.size(); ++k)
                r.writeString(keys[k].section, keys[k].key, QString::number(int(k) % (save + 1)));
            r.writeString(QStringLiteral("TPanel"), QStringLiteral("pnl1"), save % 2 ? QStringLiteral("True") : QStringLiteral("False"));
            r.writeString(QStringLiteral("TMemo"), QStringLiteral("mem1"), save < 2 ? QStringLiteral("a<#13><#10>b") : QStringLiteral("c"));
            r.updateFile();
            QFile a(file), b(plain);
            FUZZ_CHECK(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll());
        }
        fuzz::writeFile(file, reinterpret_cast<const char*>(data), size);
    }

    // What the class would write reads the same, and is written the same again.
    const QByteArray text = ini.serialize();
    fuzz::writeFile(file, text.constData(), size_t(text.size()));
    {
        IniFile again(file, IniFile::Mode::Cached);
        FUZZ_CHECK(snapshot(again) == before);
        FUZZ_CHECK(again.serialize() == text);
    }

    // A write of a name and value taken from the input reads back; the other sections stay.
    const QString raw = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(std::min<size_t>(size, 24)));
    QString section = before.sections.isEmpty() ? QStringLiteral("Neu") : before.sections.first();
    QString key = raw.left(6);
    if (!key.isEmpty() && key.back().isHighSurrogate())
        key.chop(1);  // names of the program are whole texts: no half of a surrogate pair
    key = key.trimmed();
    try {
        ini.writeString(section, key, raw);
    } catch (const ZError&) {
        // A name the class refuses (the file's own section names may hold "=" or "]"): take others.
        section = QStringLiteral("Neu");
        key = QStringLiteral("Schluessel");
        ini.writeString(section, key, raw);
    }
    FUZZ_CHECK(ini.readString(section, key, QString()) == IniFile::escapeLineBreaks(raw));
    ini.updateFile();
    IniFile written(file, IniFile::Mode::Cached);
    FUZZ_CHECK(written.readString(section, key, QString()) == IniFile::escapeLineBreaks(raw));
    for (qsizetype s = 1; s < before.sections.size(); ++s)
        FUZZ_CHECK(written.readSectionValues(before.sections[s]) == before.values[size_t(s)]
                   || before.sections[s].compare(section, Qt::CaseInsensitive) == 0);
    return 0;
}
