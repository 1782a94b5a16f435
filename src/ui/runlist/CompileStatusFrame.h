#pragma once
// The "Compilation Status" frame: shows the compilation status log (text and background)
// over the run-list frame it is anchored to, following every change of the log. Double click
// on the log hides it.
#include <QGroupBox>

#include <string>

class QPlainTextEdit;

namespace kvn {

class CompileStatusLog;

class CompileStatusFrame : public QGroupBox {
    Q_OBJECT
  public:
    // anchor: the frame whose place the log takes when it shows.
    // The log outlives the frame.
    CompileStatusFrame(CompileStatusLog& log, QWidget* anchor, QWidget* parent);
    ~CompileStatusFrame() override;

    // Repaints from the log.
    void sync();

  signals:
    void hidden(); // the double click on the log hid it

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
