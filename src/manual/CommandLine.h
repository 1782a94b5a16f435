#pragma once
// The command line under the I/O grid: one controller command typed into SCmd, sent with
// Enter, its reply shown in RspDisplay. A Shift + click on the lower part of the Manual tab's
// page control hides it or shows it again.
#include <QtCore/qnamespace.h>

#include <string>

namespace kvn {

class ControllerLink;

// The lower part of ManSub, in 1/1440 inch from its top: where the command line lies.
inline constexpr int kCommandLineTopTwips = 4400;

class CommandLine {
  public:
    explicit CommandLine(ControllerLink& link) : link_(link) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Reply() const { return reply_; }

    // Sends the text as typed (also when empty) and shows the whole reply. The text stays.
    void Enter();

    // True while SCmd has the focus: the mode keys T and M are then typed, not obeyed.
    bool Focused = false;

    bool Visible() const { return visible_; }
    // A mouse button pressed on ManSub at yTwips from its top; true when it hid or showed
    // the command line.
    bool MouseDownOnManSub(Qt::KeyboardModifiers mods, int yTwips);

  private:
    ControllerLink& link_;
    std::string text_;
    std::string reply_;
    bool visible_ = true;
};

} // namespace kvn
