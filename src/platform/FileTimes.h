#pragma once
// File modification moments to the second, as a day number and seconds in the day, in
// local time, so that "older" compares date first, then time.
#include <optional>
#include <string>

namespace kvn {

struct Moment {
    long day = 0;     // days since 1900-01-01 (any origin that increases with time)
    long seconds = 0; // 0..86399
    friend auto operator<=>(const Moment&, const Moment&) = default;
};

std::optional<Moment> FileModified(const std::string& path);
// "MM-DD-YYYY" -> day number; nullopt when the text is not such a date.
std::optional<long> Date2Num(const std::string& date);
// "HH:MM:SS" -> seconds; nullopt when the text is not such a time.
std::optional<long> Time2Num(const std::string& time);
// The current local date and time in the forms above.
std::string TodayText();
std::string NowText();

} // namespace kvn
