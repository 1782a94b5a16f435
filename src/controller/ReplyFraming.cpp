/*
 * Finds where a controller reply ends in the bytes received so far. It also turns a complete reply
 * into the text handed on, together with any error number.
 */
#include "controller/ReplyFraming.h"

namespace kvn {

std::size_t ReplyEnd(std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // The first acknowledge or bell decides the end. An acknowledge ends the reply at once;
        // after a bell the reply runs through the next carriage return, so bell + "ERR003" + CR
        // has length 8.
        if (raw[i] == kAckChar) return i + 1;
        if (raw[i] == kBellChar) {
            auto cr = raw.find(kCrChar, i);
            return cr == std::string_view::npos ? cr : cr + 1;
        }
    }
    return std::string_view::npos;
}

DeliveredReply DeliverReply(std::string_view raw) {
    DeliveredReply out;
    bool acked = !raw.empty() && raw.back() == kAckChar;
    if (acked) raw.remove_suffix(1);
    if (!raw.empty() && raw.back() == kCrChar) raw.remove_suffix(1);
    out.text = std::string(raw);
    if (acked && out.text.empty()) out.text = std::string(1, kAckChar);
    auto bell = raw.find(kBellChar);
    if (bell != std::string_view::npos && raw.substr(bell + 1, 3) == "ERR") {
        int n = 0, digits = 0;
        for (std::size_t i = bell + 4; i < raw.size() && digits < 3; ++i, ++digits) {
            if (raw[i] < '0' || raw[i] > '9') break;
            n = n * 10 + (raw[i] - '0');
        }
        // At most three digits after "ERR" are read: "ERR003" gives 3, while "ERR" with no digits,
        // or "ERR000", gives 999 so that an error never reads as 0.
        out.errorNumber = n > 0 ? n : 999;
    }
    return out;
}

} // namespace kvn
