#pragma once
// The compilation status log without its widget: text, colour state and shown flag.
// Write is the only way into it; it runs the pump hook after every call, which is
// where the station lets pending events (timers) run during a compilation.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

class CompileStatusLog {
  public:
    enum class Colour { Gray, Yellow, Red };

    // Empty text clears the log (gray); "RED", "GRAY", "GRAYIFNOTRED", "YELLOW" in any case set
    // the colour; any other text is a message: the log is shown, "WAR" (capitals) turns it
    // red, and the text and a line feed are appended.
    void Write(const std::string& text);

    // Takes a message that no longer holds out of the log again (its last occurrence). When
    // the lines left give no reason for red (a warning, or the line a "RED" announced), the
    // background turns gray.
    void Withdraw(const std::string& text);

    const std::string& Text() const { return text_; }
    Colour Background() const { return colour_; }
    bool Shown() const { return shown_; }
    void Hide() { shown_ = false; } // double click on the log

    // Runs after every Write call.
    void SetPumpHook(std::function<void()> hook) { pump_ = std::move(hook); }
    // Sees every message line as it is appended (kvn-compile prints them).
    void SetMessageHook(std::function<void(const std::string&)> hook) {
        onMessage_ = std::move(hook);
    }
    // Sees every change (the widget repaints).
    void SetChangedHook(std::function<void()> hook) { onChanged_ = std::move(hook); }

  private:
    std::string text_;
    Colour colour_ = Colour::Gray;
    bool shown_ = false;
    bool redAnnounced_ = false;         // "RED" came and no message since
    std::vector<std::string> redLines_; // the messages that made the log red
    std::function<void()> pump_;
    std::function<void(const std::string&)> onMessage_;
    std::function<void()> onChanged_;
};

} // namespace kvn
