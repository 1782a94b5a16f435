#pragma once
// The two lamp panels of the main window: "System Messages" (24 status bits) and
// " Machine Messages " (the 24 bits of M5), with the off-line notice under the latter.
#include <QGroupBox>

class QLabel;
class QStackedLayout;

namespace kvn {

class GridView;
class StatusPoll;

// Lamp grids show text only: no headings, no cursor, no editing.
void MakeLampView(GridView* view);

class SystemMessagesPanel : public QGroupBox {
    Q_OBJECT
  public:
    // The poll outlives the panel; the panel follows its changes.
    SystemMessagesPanel(StatusPoll& poll, QWidget* parent = nullptr);
    void sync();

  private:
    GridView* msgSys_;
};

class MachineMessagesPanel : public QGroupBox {
    Q_OBJECT
  public:
    MachineMessagesPanel(StatusPoll& poll, QWidget* parent = nullptr);
    // The lamps, and the notice whenever the poll hides them.
    void sync();
    // The notice lies under the lamps and is seen whenever they are hidden.
    void setOffline(bool offline);
    bool offline() const;

  private:
    StatusPoll& poll_;
    GridView* msgs_;
    QLabel* msgLabel_;
    QStackedLayout* stack_;
};

} // namespace kvn
