/*
 * Turns file modification times and "MM-DD-YYYY" / "HH:MM:SS" texts into Moment day and second
 * numbers in local time, and formats the current local date and time in those forms. DaysFromCivil
 * is the only day counter, so day numbers from Date2Num and from FileModified compare directly.
 */
#include "platform/FileTimes.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace kvn {

namespace {

// Days from 1900-01-01 to a civil date (proleptic Gregorian).
long DaysFromCivil(int y, int m, int d) {
    const std::chrono::sys_days date =
        std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d);
    const std::chrono::sys_days origin = std::chrono::year(1900) / 1 / 1;
    return static_cast<long>((date - origin).count());
}

Moment MomentOf(std::time_t t) {
    std::tm tm{};
    // localtime_r fills tm in the local time zone; tm_year counts from 1900 and tm_mon from 0,
    // hence the +1900 and +1.
    localtime_r(&t, &tm);
    return {DaysFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
            tm.tm_hour * 3600L + tm.tm_min * 60L + tm.tm_sec};
}

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Reads minDigits to maxDigits decimal digits.
bool ReadField(const std::string& s, size_t& i, int maxDigits, int minDigits, int& out) {
    int n = 0;
    out = 0;
    // Stops at maxDigits even when more digits follow, so a month written "123" reads 12 and then
    // fails because '3' is not '-'.
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        out = out * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    return n >= minDigits;
}

} // namespace

std::optional<Moment> FileModified(const std::string& path) {
    std::error_code ec;
    const auto ft = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    const auto sys = std::chrono::file_clock::to_sys(ft);
    return MomentOf(std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys)));
}

std::optional<long> Date2Num(const std::string& date) {
    size_t i = 0;
    int m = 0, d = 0, y = 0;
    if (!ReadField(date, i, 2, 1, m) || i >= date.size() || date[i++] != '-') return std::nullopt;
    if (!ReadField(date, i, 2, 1, d) || i >= date.size() || date[i++] != '-') return std::nullopt;
    // The year needs exactly four digits and must end the text, while month and day take one or
    // two digits, so a one-digit month or day is accepted.
    if (!ReadField(date, i, 4, 4, y) || i != date.size()) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(m),
                                          std::chrono::day(d)};
    // ok() rejects dates the calendar lacks, such as day 30 of month 2, before any day number is
    // computed.
    if (!ymd.ok()) return std::nullopt;
    return DaysFromCivil(y, m, d);
}

std::optional<long> Time2Num(const std::string& time) {
    size_t i = 0;
    int h = 0, m = 0, s = 0;
    if (!ReadField(time, i, 2, 1, h) || i >= time.size() || time[i++] != ':') return std::nullopt;
    if (!ReadField(time, i, 2, 1, m) || i >= time.size() || time[i++] != ':') return std::nullopt;
    if (!ReadField(time, i, 2, 1, s) || i != time.size()) return std::nullopt;
    // Each field is bounded on its own, so 23:59:59 gives 23*3600 + 59*60 + 59 = 86399, the
    // largest value.
    if (h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600L + m * 60L + s;
}

std::string TodayText() {
    const std::tm tm = LocalNow();
    char buf[48];
    // The buffer is much larger than the ten characters this format gives for a four-digit year.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return buf;
}

std::string NowText() {
    const std::tm tm = LocalNow();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

} // namespace kvn
