#include "core/common/Error.h"

QString errorText(const std::exception& e)
{
    if (auto* z = dynamic_cast<const ZError*>(&e))
        return z->text();
    return QString::fromLocal8Bit(e.what());
}
