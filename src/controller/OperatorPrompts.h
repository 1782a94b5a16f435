#pragma once
// Every question or message to the operator goes through this interface: the main window
// answers with message boxes, tests with scripted answers.
#include <string>

namespace kvn {

enum class PromptAnswer { Ok, Yes, No, Cancel };

class OperatorPrompts {
  public:
    virtual ~OperatorPrompts() = default;
    virtual void Message(const std::string& text, const std::string& title = {}) = 0;
    // Yes or No.
    virtual PromptAnswer YesNo(const std::string& text, const std::string& title = {}) = 0;
    // Yes, No or Cancel.
    virtual PromptAnswer YesNoCancel(const std::string& text, const std::string& title = {}) = 0;
};

} // namespace kvn
