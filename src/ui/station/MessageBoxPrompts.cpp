/*
 * Implements the operator prompts as modal message boxes. A box is titled with the application's
 * name when no title is given, and carriage returns become line breaks. The yes/no prompts share
 * one helper that maps the pressed button to a PromptAnswer.
 */
#include "ui/station/MessageBoxPrompts.h"

#include <QMessageBox>

#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// A box without a title of its own carries the application's name, as message boxes do.
QString Title(const std::string& title) {
    return title.empty() ? QStringLiteral("Korvane Machine Control") : ToQ(title);
}

// Carriage returns in the texts are line breaks.
QString Body(const std::string& text) {
    QString s = ToQ(text);
    // Pairs are replaced first, so "a\r\nb\rc" becomes "a\nb\nc"; replacing single returns first
    // would turn each pair into two breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

PromptAnswer Ask(QWidget* parent, const std::string& text, const std::string& title,
                 QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::Question, Title(title), Body(text), buttons, parent);
    box.setDefaultButton(QMessageBox::Yes);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    default:
        // Any other result, such as Escape or closing the box, counts as Cancel when Cancel was
        // offered and as No otherwise.
        return buttons & QMessageBox::Cancel ? PromptAnswer::Cancel : PromptAnswer::No;
    }
}

} // namespace

void MessageBoxPrompts::Message(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Information, Title(title), Body(text), QMessageBox::Ok, parent_);
    box.exec();
}

PromptAnswer MessageBoxPrompts::YesNo(const std::string& text, const std::string& title) {
    return Ask(parent_, text, title, QMessageBox::Yes | QMessageBox::No);
}

PromptAnswer MessageBoxPrompts::YesNoCancel(const std::string& text, const std::string& title) {
    return Ask(parent_, text, title, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

} // namespace kvn
