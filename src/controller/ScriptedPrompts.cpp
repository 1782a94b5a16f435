/*
 * Records every prompt in the order asked. Yes/no questions are answered from the queued script,
 * then from the set default, then from a fallback for each kind.
 */
#include "controller/ScriptedPrompts.h"

namespace kvn {

PromptAnswer ScriptedPrompts::Next(PromptAnswer fallback) {
    // Each question takes one answer off the front of the queue; Message takes none.
    if (answers_.empty()) return hasDefault_ ? default_ : fallback;
    PromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

void ScriptedPrompts::Message(const std::string& text, const std::string& title) {
    asked_.push_back({Kind::Message, text, title});
}

PromptAnswer ScriptedPrompts::YesNo(const std::string& text, const std::string& title) {
    asked_.push_back({Kind::YesNo, text, title});
    return Next(PromptAnswer::No);
}

PromptAnswer ScriptedPrompts::YesNoCancel(const std::string& text, const std::string& title) {
    asked_.push_back({Kind::YesNoCancel, text, title});
    return Next(PromptAnswer::Cancel);
}

} // namespace kvn
