#include "gui/widgets/StandardIcons.h"

#include <QHash>
#include <QObject>

QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which)
{
    // Used on the window thread only. A style that goes takes its icons along.
    static QHash<const QStyle*, QHash<int, QIcon>> icons;
    auto perStyle = icons.find(style);
    if (perStyle == icons.end()) {
        perStyle = icons.insert(style, {});
        QObject::connect(style, &QObject::destroyed, [style] { icons.remove(style); });
    }
    auto icon = perStyle->find(int(which));
    if (icon == perStyle->end())
        icon = perStyle->insert(int(which), style->standardIcon(which));
    return *icon;
}
