/*
 * Parses fault-plan text into a FaultPlan and turns a plan into a decision per command. FaultState
 * counts commands on one connection, NewConnection resets that count, and Next decides for each
 * command as it arrives. GarbageReply builds the junk text sent in place of a reply.
 */
#include "sim/FaultPlan.h"

#include "sim/SimText.h"

#include <charconv>

namespace kvn::sim {
namespace {

// Accepts only a whole run of decimal digits giving a non-negative int; "-3" parses but is
// rejected, and an empty string, trailing text or a value beyond int gives nothing.
std::optional<int> ToInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) return std::nullopt;
    return v;
}

} // namespace

std::optional<FaultPlan> ParseFaultPlan(std::string_view text) {
    FaultPlan faults;
    // Upper-casing first makes keys case-blind: "drop=5" and "DROP=5" parse alike.
    std::string upper = UpperAscii(text);
    std::string_view rest = upper;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        // Blank items, e.g. from "drop=5,,delay=3" or a trailing comma, are skipped.
        if (item.empty()) continue;
        auto eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        std::string_view value = eq == std::string_view::npos ? "" : item.substr(eq + 1);
        // GARBAGE or REFUSE with a value falls through to the last branch and fails the whole
        // plan.
        if (key == "GARBAGE" && value.empty()) {
            faults.garbage = true;
        } else if (key == "REFUSE" && value.empty()) {
            faults.refuse = true;
        } else if (key == "DROP" || key == "DELAY") {
            auto n = ToInt(value);
            // Any bad item makes the whole plan fail; a repeated key keeps its last value.
            if (!n) return std::nullopt;
            (key == "DROP" ? faults.dropAfter : faults.delayMs) = *n;
        } else {
            return std::nullopt;
        }
    }
    return faults;
}

FaultAction FaultState::Next() {
    FaultAction action;
    ++count_;
    // With dropAfter 2, commands 1 and 2 are answered and command 3 is dropped; a drop overrides
    // delay and garbage.
    if (plan_.dropAfter > 0 && count_ > plan_.dropAfter) {
        action.drop = true;
        return action;
    }
    action.delayMs = plan_.delayMs;
    action.garbage = plan_.garbage;
    return action;
}

std::string GarbageReply(std::size_t length) {
    static const char kJunk[] = "#%Z!q8?~@x*]^_=k";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += kJunk[(i * 7 + 3) % (sizeof kJunk - 1)];
    return out;
}

} // namespace kvn::sim
