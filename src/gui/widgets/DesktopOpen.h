#pragma once
#include <QString>

// Opening a folder in the file manager or an address in the browser, through the desktop's
// default handler; never through a command line.
namespace desktop {
bool openFolder(const QString& folder);
// Only https addresses are opened.
bool openWebPage(const QString& url);
} // namespace desktop
