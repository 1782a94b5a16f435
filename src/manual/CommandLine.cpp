#include "manual/CommandLine.h"

#include "controller/ControllerLink.h"

namespace kvn {

void CommandLine::Enter() {
    rspDisplay_ = link_.GetResponse(sCmd_);
}

bool CommandLine::MouseDownOnManSub(Qt::KeyboardModifiers mods, int yTwips) {
    if ((mods & Qt::ShiftModifier) == 0 || yTwips <= kCommandLineTopTwips) return false;
    visible_ = !visible_;
    return true;
}

} // namespace kvn
