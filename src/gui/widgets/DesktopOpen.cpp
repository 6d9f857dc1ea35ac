/*
 * Hands folders and web addresses to QDesktopServices and returns whether the desktop took them.
 * The two text functions give the messages to show when false is returned.
 */
#include "gui/widgets/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace desktop {

bool openFolder(const QString& folder)
{
    // An empty path is refused at once, before it could become an empty file URL.
    if (folder.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool openWebPage(const QString& url)
{
    // StrictMode rejects malformed addresses. Any other scheme, or an address without a host,
    // returns false without opening anything.
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != QLatin1String("https") || u.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(u);
}

QString folderNotOpenedText(const QString& folder)
{
    return QStringLiteral("Der Ordner \"%1\" konnte nicht geöffnet werden: Auf diesem Rechner ist kein "
                          "Dateimanager eingerichtet, der Ordner anzeigt. Sie können den Ordner mit einem "
                          "Dateimanager Ihrer Wahl öffnen.")
        .arg(folder);
}

QString webPageNotOpenedText(const QString& url)
{
    return QStringLiteral("Die Seite \"%1\" konnte nicht geöffnet werden: Auf diesem Rechner ist kein "
                          "Browser eingerichtet.")
        .arg(url);
}

} // namespace desktop
