#pragma once
// How a controller reply ends and how it is handed to the station: the data lines keep the
// carriage returns between them, the carriage return after the last line and the final
// acknowledge are removed, and a reply that holds only the acknowledge stays that one
// character. An error reply (bell, "ERRnnn", carriage return) is delivered as bell + "ERRnnn".
#include <string>
#include <string_view>

namespace kvn {

inline constexpr char kAckChar = 6;
inline constexpr char kBellChar = 7;
inline constexpr char kCrChar = 13;

// Length of the complete reply at the start of raw (up to and including the acknowledge, or
// the carriage return after an error), or std::string_view::npos while it is incomplete.
std::size_t ReplyEnd(std::string_view raw);

struct DeliveredReply {
    std::string text;
    int errorNumber = 0; // nnn of an "ERRnnn" reply, else 0
};

// raw is a complete reply, or what arrived before a time-out.
DeliveredReply DeliverReply(std::string_view raw);

} // namespace kvn
