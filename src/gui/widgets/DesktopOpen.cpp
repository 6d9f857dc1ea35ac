#include "gui/widgets/DesktopOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace desktop {

bool openFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool openWebPage(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.scheme() != QLatin1String("https") || u.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(u);
}

} // namespace desktop
