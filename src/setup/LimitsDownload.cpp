#include "setup/LimitsDownload.h"

#include "util/Numbers.h"

namespace kvn {

LimitsDownload BuildLimitsDownload(const Grid& macLims, const double resolution[3]) {
    LimitsDownload d;
    auto value = [&macLims](int row, int col) { return LeadNum(macLims.Text(row, col)); };
    for (int axis = 0; axis < 3; ++axis) {
        const int col = 4 + axis;
        const std::string m = std::to_string(axis + 1);
        const double r = resolution[axis];
        d.fileText += std::string(";Limit Data ") + "XYZ"[axis] + "\r\n";
        auto add = [&d](std::string cmd) {
            d.fileText += cmd + "\r\n";
            d.commands.push_back(std::move(cmd));
        };
        const double speed = value(1, col) * r * 0.016666667;
        add("I" + m + "16=" + NumText(speed));
        add("I" + m + "22=" + NumText(speed));
        if (axis == 0) add("P84=" + NumTextTrim(value(2, 4)));
        add("I" + m + "14=" + NumText(value(4, col) * r));
        add("I" + m + "13=" + NumText(value(5, col) * r));
        add("I" + m + "12=" + NumText(value(6, col) * r));
        add("I" + m + "11=" + NumText(value(7, col) * r));
        d.fileText += "\r\n";
    }
    d.fileText += "\r\n";
    return d;
}

} // namespace kvn
