/*
 * Sends the typed command and keeps its reply, and toggles visibility on a Shift-click low on
 * ManSub.
 */
#include "manual/CommandLine.h"

#include "controller/ControllerLink.h"

namespace kvn {

void CommandLine::Enter() {
    reply_ = link_.GetResponse(text_);
}

bool CommandLine::MouseDownOnManSub(Qt::KeyboardModifiers mods, int yTwips) {
    if ((mods & Qt::ShiftModifier) == 0 || yTwips <= kCommandLineTopTwips) return false;
    visible_ = !visible_;
    return true;
}

} // namespace kvn
