/*
 * Turns machine data into scene rectangles: the table spans both limits of X and Y, taken in
 * either order, and the panel starts at its field's offset row plus row 1.
 */
#include "toolpath/draw/ScenePlacement.h"

#include <algorithm>

namespace kvn {

SceneRect TableRect(const LimitsRec& limits) {
    // Min and max give a proper rectangle even when a negative limit exceeds the positive one.
    return {std::min(limits.NegLim[0], limits.PosLim[0]), std::min(limits.NegLim[1], limits.PosLim[1]),
            std::max(limits.NegLim[0], limits.PosLim[0]), std::max(limits.NegLim[1], limits.PosLim[1])};
}

SceneRect PanelRect(const FieldOffsets& offsets, int field, double length, double width) {
    if (!ValidField(field))
        return {};
    const FieldInfo& info = FieldInfoOf(field);
    const double x0 = offsets.X(info.offsetRow) + offsets.X(1);
    const double y0 = offsets.Y(info.offsetRow) + offsets.Y(1);
    if (info.mirrored)
        return {x0 - length, y0, x0, y0 + width};
    return {x0, y0, x0 + length, y0 + width};
}

} // namespace kvn
