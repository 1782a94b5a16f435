#pragma once
// The logic's colours (platform/Grid.h's Rgb) as Qt colours.
#include <QColor>

#include "platform/Grid.h"

namespace kvn {

inline QColor ToColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace kvn
