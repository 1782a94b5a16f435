#include "barcode/KeyboardWedge.h"

#include <cmath>

#include "config/Config.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {
constexpr const char* kSection = "Barcode";
}

WedgeSettings ReadWedgeSettings() {
    WedgeSettings s;
    const std::string gap = ReadIni(kSection, "KeyGap");
    if (!Trim(gap).empty()) {
        const double ms = std::round(LeadNum(gap));
        // A person's fastest keystrokes come some 50 ms apart; above that a gap would take
        // typing for a scan.
        if (ms >= 1 && ms <= 50) s.gapMs = static_cast<int>(ms);
    }
    const std::string length = ReadIni(kSection, "KeyMinLength");
    if (!Trim(length).empty() && LeadNum(length) >= 1)
        s.minLength = static_cast<size_t>(std::lround(LeadNum(length)));
    s.prefix = ReadIni(kSection, "KeyPrefix");
    const std::string suffix = Trim(ReadIni(kSection, "KeySuffix"));
    if (Upper(suffix) == "TAB")
        s.suffix.assign(1, '\t');
    else if (suffix.size() == 1)
        s.suffix = suffix;
    return s;
}

void KeyboardWedge::Configure(WedgeSettings settings) {
    s_ = std::move(settings);
    held_.clear();
}

size_t KeyboardWedge::ReleaseAll() {
    const size_t n = held_.size();
    held_.clear();
    return n;
}

size_t KeyboardWedge::Expire() {
    return ReleaseAll();
}

// Without a prefix any typing key may begin a scan; with one only its first character.
bool KeyboardWedge::MayStart(const std::string& text) const {
    return s_.prefix.empty() || s_.prefix[0] == text[0];
}

KeyboardWedge::Step KeyboardWedge::Key(const std::string& text, std::int64_t ms) {
    Step step;
    if (!held_.empty() && ms - last_ >= s_.gapMs) step.release = ReleaseAll();
    last_ = ms;
    if (text.size() != 1) {
        step.release += ReleaseAll();
        return step;
    }
    if (text == s_.suffix) {
        const bool prefixed = held_.compare(0, s_.prefix.size(), s_.prefix) == 0;
        if (!held_.empty() && prefixed && held_.size() >= s_.prefix.size() + s_.minLength) {
            step.label = held_.substr(s_.prefix.size());
            held_.clear();
        } else {
            step.release += ReleaseAll(); // Enter typed by hand
        }
        return step;
    }
    // The prefix must come whole before the label; a burst that breaks it is typing.
    const std::string burst = held_ + text;
    const size_t n = std::min(burst.size(), s_.prefix.size());
    if (!held_.empty() && burst.compare(0, n, s_.prefix, 0, n) != 0) step.release += ReleaseAll();
    if (held_.empty() && !MayStart(text)) return step;
    held_ += text;
    step.hold = true;
    return step;
}

} // namespace kvn
