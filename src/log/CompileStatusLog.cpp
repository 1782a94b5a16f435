/*
 * Keeps the status log text, its background colour and a shown flag. Write takes both colour
 * commands and messages, and Withdraw removes a message again. redLines_ holds the messages that
 * made the log red, so Withdraw can turn the log back to gray once none remain.
 */
#include "log/CompileStatusLog.h"

#include <iterator>

namespace kvn {

namespace {
std::string Caps(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
} // namespace

void CompileStatusLog::Write(const std::string& text) {
    if (text.empty()) {
        text_.clear();
        colour_ = Colour::Gray;
        redLines_.clear();
        redAnnounced_ = false;
    } else if (const std::string key = Caps(text); key == "RED") {
        colour_ = Colour::Red;
        redAnnounced_ = true;
    } else if (key == "GRAY") {
        colour_ = Colour::Gray;
        redLines_.clear();
        redAnnounced_ = false;
    } else if (key == "GRAYIFNOTRED") {
        if (colour_ != Colour::Red) colour_ = Colour::Gray;
    } else if (key == "YELLOW") {
        colour_ = Colour::Yellow;
        redLines_.clear();
        redAnnounced_ = false;
    } else {
        shown_ = true;
        if (text.find("WAR") != std::string::npos) colour_ = Colour::Red;
        // A message counts as a reason for red only if it holds "WAR" or is the first message
        // after a "RED"; redAnnounced_ is cleared after every message.
        if (colour_ == Colour::Red && (redAnnounced_ || text.find("WAR") != std::string::npos))
            redLines_.push_back(text);
        redAnnounced_ = false;
        text_ += text;
        text_ += '\n';
        if (onMessage_) onMessage_(text);
    }
    if (onChanged_) onChanged_();
    // The pump runs after every Write, including the clear, but Withdraw does not run it.
    if (pump_) pump_();
}

} // namespace kvn

namespace kvn {

void CompileStatusLog::Withdraw(const std::string& text) {
    const std::string line = text + '\n';
    // The loop skips matches that do not start a line, so "AB" cannot remove the tail of "XAB"; a
    // match at offset 0 counts as a line start.
    size_t at = text_.rfind(line);
    // Only a whole line counts.
    while (at != std::string::npos && at > 0 && text_[at - 1] != '\n')
        at = at == 0 ? std::string::npos : text_.rfind(line, at - 1);
    if (at == std::string::npos) return;
    text_.erase(at, line.size());
    for (auto it = redLines_.rbegin(); it != redLines_.rend(); ++it) {
        if (*it == text) {
            // std::next(it).base() is the forward iterator to the same element, so only the last
            // matching red line is erased.
            redLines_.erase(std::next(it).base());
            break;
        }
    }
    if (colour_ == Colour::Red && redLines_.empty()) colour_ = Colour::Gray;
    if (onChanged_) onChanged_();
}

} // namespace kvn
