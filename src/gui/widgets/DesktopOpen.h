#pragma once
#include <QString>

// Opening a folder in the file manager or an address in the browser, through the desktop's
// default handler; never through a command line.
namespace desktop {
bool openFolder(const QString& folder);
// Only https addresses are opened.
bool openWebPage(const QString& url);
// What the user is told when the desktop could not take the folder or the page (no file manager,
// no browser set up): the texts name the folder or the address.
QString folderNotOpenedText(const QString& folder);
QString webPageNotOpenedText(const QString& url);
} // namespace desktop
