#pragma once
// "Restart From...": the operations of the active run-list entry (compiled line, program line,
// kind, tool, position), one of which the operator picks to restart the entry at after a
// broken tool. The station asks what is skipped and what runs before anything moves.
#include <QDialog>

#include <vector>

#include "station/EntryOperations.h"

class QListWidget;
class QPushButton;

namespace kvn {

class Station;

class RestartDialog : public QDialog {
    Q_OBJECT
  public:
    RestartDialog(Station& station, QWidget* parent = nullptr);
    // Fills the list from the active entry and shows the dialog; tells the operator why not
    // when there is nothing to restart.
    void open() override;

  private:
    void restart();

    Station& station_;
    QListWidget* list_;
    QPushButton* btnRestart_;
    std::vector<EntryOperation> ops_;
};

} // namespace kvn
