/*
 * Turns controller error replies and the link's pending error state into operator text.
 * ErrorReplyNumber and ErrNumber both look for "ERR" followed by three decimal digits.
 * PendingControllerError runs that search on the link's stored error text whenever its number is
 * nonzero. PendingErrorText then shows either the controller error text or a communication-failure
 * message with the link's trailing number removed.
 */
#include "setup/ControllerErrors.h"

#include <cstdio>

#include "controller/ControllerLink.h"

namespace kvn {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ERR" and three digits anywhere in the text.
std::optional<int> ErrNumber(std::string_view text) {
    for (std::size_t at = text.find("ERR"); at != std::string_view::npos;
         at = text.find("ERR", at + 1)) {
        // Stops once fewer than six characters remain from this "ERR", since no later match could
        // hold three digits either; e.g. "xERR12" breaks because 1 + 6 > 6.
        if (at + 6 > text.size()) break;
        const std::string_view d = text.substr(at + 3, 3);
        if (IsDigit(d[0]) && IsDigit(d[1]) && IsDigit(d[2]))
            return (d[0] - '0') * 100 + (d[1] - '0') * 10 + (d[2] - '0');
    }
    return std::nullopt;
}

} // namespace

std::optional<int> ErrorReplyNumber(std::string_view reply) {
    // The bell opens an error reply; a transport that dropped it still leaves "ERRnnn" first.
    std::size_t at = reply.find('\a');
    if (at == std::string_view::npos) {
        if (reply.substr(0, 3) != "ERR") return std::nullopt;
        at = 0;
    } else {
        // Steps past the bell so the check below sees the text after it.
        ++at;
    }
    const std::string_view rest = reply.substr(at);
    // The ERR must come right after the bell or open the reply: "\aOK ERR003" gives nullopt.
    if (rest.size() < 6 || rest.substr(0, 3) != "ERR") return std::nullopt;
    // Only these six characters are searched, so the digits must follow at once: "\aERR003" gives
    // 3, "\aERR03x" gives nullopt.
    return ErrNumber(rest.substr(0, 6));
}

std::optional<int> PendingControllerError(const PmacErrorState& errors) {
    if (errors.PmacErrNum == 0) return std::nullopt;
    return ErrNumber(errors.PmacError);
}

std::string ErrorMeaning(int number) {
    switch (number) {
    case 1:
        return "command not allowed while a program runs";
    case 3:
        return "unrecognised command";
    case 20:
        return "buffer full or not open";
    default:
        return {};
    }
}

std::string ControllerErrorText(int number) {
    const std::string meaning = ErrorMeaning(number);
    if (!meaning.empty()) return "Error " + std::to_string(number) + ": " + meaning;
    char reply[16];
    // The % 1000 keeps the reply to three digits, so 1017 shows as ERR017.
    std::snprintf(reply, sizeof reply, "ERR%03d", number % 1000);
    return "Error " + std::to_string(number) + " (reply " + reply + ")";
}

std::string PendingErrorText(const PmacErrorState& errors) {
    if (errors.PmacErrNum == 0) return {};
    if (const auto n = PendingControllerError(errors)) return ControllerErrorText(*n);
    // A failure of the link itself: its text, without the number the event appends.
    std::string text = errors.PmacError;
    // e.g. PmacErrNum 5 with text "Timeout 5" leaves "Timeout"; a text that is nothing but the
    // suffix is kept whole.
    const std::string suffix = " " + std::to_string(errors.PmacErrNum);
    if (text.size() > suffix.size() && text.ends_with(suffix))
        text.resize(text.size() - suffix.size());
    return "Communication error: " + text;
}

} // namespace kvn
