#include "log/CompileStatusLog.h"

namespace kvn {

namespace {
std::string Caps(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
} // namespace

void CompileStatusLog::CmpMsg(const std::string& text) {
    if (text.empty()) {
        text_.clear();
        colour_ = Colour::Gray;
    } else if (const std::string key = Caps(text); key == "RED") {
        colour_ = Colour::Red;
    } else if (key == "GRAY") {
        colour_ = Colour::Gray;
    } else if (key == "GRAYIFNOTRED") {
        if (colour_ != Colour::Red) colour_ = Colour::Gray;
    } else if (key == "YELLOW") {
        colour_ = Colour::Yellow;
    } else {
        shown_ = true;
        if (text.find("WAR") != std::string::npos) colour_ = Colour::Red;
        text_ += text;
        text_ += '\n';
        if (onMessage_) onMessage_(text);
    }
    if (onChanged_) onChanged_();
    if (pump_) pump_();
}

} // namespace kvn
