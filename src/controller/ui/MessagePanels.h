#pragma once
// The two lamp panels of the main window: "System Messages" (24 status bits) and
// " Machine Messages " (the 24 bits of M5), with the off-line notice under the latter.
#include <QGroupBox>

class QLabel;
class QStackedLayout;

namespace kvn {

class Grid;
class GridView;

// Lamp grids show text only: no headings, no cursor, no editing.
void MakeLampView(GridView* view);

class SystemMessagesPanel : public QGroupBox {
    Q_OBJECT
public:
    SystemMessagesPanel(Grid& msgSys, QWidget* parent = nullptr);
    GridView* msgSys;
};

class MachineMessagesPanel : public QGroupBox {
    Q_OBJECT
public:
    MachineMessagesPanel(Grid& msgs, QWidget* parent = nullptr);
    // The notice lies under the lamps and is seen whenever they are hidden.
    void setOffline(bool offline);
    bool offline() const;

    GridView* msgs;
    QLabel* msgLabel;

private:
    QStackedLayout* stack_;
};

} // namespace kvn
