#pragma once
// The operator prompts as message boxes over the main window.
#include <QPointer>
#include <QWidget>

#include "controller/OperatorPrompts.h"

namespace kvn {

class MessageBoxPrompts : public OperatorPrompts {
  public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Message(const std::string& text, const std::string& title = {}) override;
    PromptAnswer YesNo(const std::string& text, const std::string& title = {}) override;
    PromptAnswer YesNoCancel(const std::string& text, const std::string& title = {}) override;

  private:
    QPointer<QWidget> parent_;
};

} // namespace kvn
