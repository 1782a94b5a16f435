#pragma once
// A slim strip on the Automatic tab: the running entry's program and field, the compiled
// line executing (and where a restart began), per cent done, elapsed and remaining time and the
// feed-rate override. It keeps its height when no
// run is active, so the controls around it never move.
#include <QFrame>

#include <string>

class QLabel;
class QProgressBar;

namespace kvn {

struct ProgressFigures;

class ProgressStrip : public QFrame {
    Q_OBJECT
  public:
    explicit ProgressStrip(QWidget* parent = nullptr);
    // waiting: what a run that has not moved for a while waits for ("" while it moves).
    void Show(const ProgressFigures& figures, const std::string& waiting = {});

  private:
    QLabel* program_;
    QLabel* line_;
    QProgressBar* bar_;
    QLabel* elapsed_;
    QLabel* remaining_;
    QLabel* feed_; // the feed-rate override
    QLabel* waiting_;
};

} // namespace kvn
