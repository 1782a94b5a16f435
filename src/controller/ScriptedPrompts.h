#pragma once
// Operator prompts for tests: answers are taken from a script in order, and every prompt is
// recorded so that a test can check what was asked.
#include "controller/OperatorPrompts.h"

#include <deque>
#include <string>
#include <vector>

namespace kvn {

class ScriptedPrompts : public OperatorPrompts {
  public:
    enum class Kind { Message, YesNo, YesNoCancel };
    struct Prompt {
        Kind kind;
        std::string text;
        std::string title;
    };

    ScriptedPrompts() = default;
    explicit ScriptedPrompts(std::deque<PromptAnswer> answers) : answers_(std::move(answers)) {}

    void Push(PromptAnswer answer) { answers_.push_back(answer); }
    // Answer given when the script is used up (No for yes/no, Cancel for yes/no/cancel when
    // left at its default).
    void SetDefault(PromptAnswer answer) {
        default_ = answer;
        hasDefault_ = true;
    }

    void Message(const std::string& text, const std::string& title = {}) override;
    PromptAnswer YesNo(const std::string& text, const std::string& title = {}) override;
    PromptAnswer YesNoCancel(const std::string& text, const std::string& title = {}) override;

    const std::vector<Prompt>& Asked() const { return asked_; }
    std::size_t Remaining() const { return answers_.size(); }

  private:
    PromptAnswer Next(PromptAnswer fallback);

    std::deque<PromptAnswer> answers_;
    std::vector<Prompt> asked_;
    PromptAnswer default_ = PromptAnswer::No;
    bool hasDefault_ = false;
};

} // namespace kvn
