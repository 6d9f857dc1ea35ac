#pragma once
#include <QIcon>
#include <QStyle>

// The style's own icon `which`, made once per style and shared afterwards. A style reads and decodes
// every size of an icon's pictures each time it is asked for the icon, and the main window's list
// buttons ask for the same few icons dozens of times while the window is built.
QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which);
