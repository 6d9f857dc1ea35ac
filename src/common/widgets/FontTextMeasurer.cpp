#include "common/widgets/FontTextMeasurer.h"

#include <QWidget>

FontTextMeasurer::FontTextMeasurer(const QWidget& widget) : m_metrics(widget.font()) {}
