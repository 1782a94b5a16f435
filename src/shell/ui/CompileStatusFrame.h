#pragma once
// The "Compilation Status" frame: shows the compilation status log (text and background)
// over the run-list frame it is anchored to. Double click on the log hides it.
#include <QGroupBox>

#include <string>

class QPlainTextEdit;

namespace kvn {

class CompileStatusLog;

class CompileStatusFrame : public QGroupBox {
    Q_OBJECT
public:
    // anchor: the frame whose place the log takes when it shows.
    CompileStatusFrame(CompileStatusLog& log, QWidget* anchor, QWidget* parent);

    // Repaints from the log; called on every change of the log.
    void sync();
    QPlainTextEdit* msgCmp() const { return msgCmp_; }

signals:
    void hideRequested(); // double click on the log

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    CompileStatusLog& log_;
    QWidget* anchor_;
    QPlainTextEdit* msgCmp_;
    std::string shownText_;
    int shownColour_ = -1;
};

} // namespace kvn
