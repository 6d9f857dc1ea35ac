/*
 * Checks single path parts taken from data and normalizes folder texts; checkedPathPart hands the
 * part back so it can be used inline, as in folder + checkedPathPart(name).
 */
#include "core/common/SafePath.h"
#include "core/common/Error.h"

bool isSafePathPart(const QString& part)
{
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    // Code points below 32 and 127 are control characters, and a separator inside one part would
    // let it reach into another folder.
    for (QChar c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            return false;
    }
    return true;
}

const QString& checkedPathPart(const QString& part)
{
    if (!isSafePathPart(part))
        throw ZError(QStringLiteral("Ungültiger Name für einen Ordner oder eine Datei: \"%1\"").arg(part));
    return part;
}

QString withTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}
