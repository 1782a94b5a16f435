#pragma once
// The operator prompts with a tap: while a tap is open, messages are collected for the caller
// instead of being shown, so that a request from the plant is answered with the reason the
// operator would have read (and no box waits on a station nobody watches). Questions always
// go through to the prompts underneath.
#include <string>
#include <vector>

#include "controller/OperatorPrompts.h"

namespace kvn {

class PromptTap final : public OperatorPrompts {
  public:
    explicit PromptTap(OperatorPrompts& inner) : inner_(inner) {}

    void Message(const std::string& text, const std::string& title = {}) override {
        if (open_ > 0) {
            tapped_.push_back(text);
            return;
        }
        inner_.Message(text, title);
    }
    PromptAnswer YesNo(const std::string& text, const std::string& title = {}) override {
        return inner_.YesNo(text, title);
    }
    PromptAnswer YesNoCancel(const std::string& text, const std::string& title = {}) override {
        return inner_.YesNoCancel(text, title);
    }

    // Messages from here to the scope's end are collected; nested scopes share them.
    class Scope {
      public:
        explicit Scope(PromptTap& tap) : tap_(tap) {
            if (tap_.open_++ == 0) tap_.tapped_.clear();
        }
        ~Scope() { --tap_.open_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        const std::vector<std::string>& Messages() const { return tap_.tapped_; }

      private:
        PromptTap& tap_;
    };

  private:
    OperatorPrompts& inner_;
    int open_ = 0;
    std::vector<std::string> tapped_;
};

} // namespace kvn
