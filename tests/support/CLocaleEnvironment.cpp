// Built into a test program whose subject is the program's language: before main makes the
// QApplication, the process sees a system without German (the C locale, no language list), whatever
// the machine's or the caller's own settings. Qt reads these variables when it first needs the system's
// locale, so they must be set before main.
#include <QByteArray>

namespace {

const bool cLocaleSet = [] {
    for (const char* name : {"LANG", "LANGUAGE", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC", "LC_MONETARY",
                             "LC_MEASUREMENT", "LC_COLLATE", "LC_CTYPE"})
        qunsetenv(name);
    qputenv("LC_ALL", QByteArray("C"));
    return true;
}();

} // namespace
