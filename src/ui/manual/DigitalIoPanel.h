#pragma once
// The controls of the "Digital I/O (f10)" page: the grid DigIO, the mode buttons "Toggle",
// "Momentary" and "Pulse", the label IONum, and the command line SCmd with its reply label
// RspDisplay. It shows the logic's state and forwards the operator's keys, clicks and focus.
#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace kvn {

class CommandLine;
class DigIo;
class GridView;

class DigitalIoPanel : public QWidget {
    Q_OBJECT
  public:
    // manSub: the Manual tab's page control that holds the panel's page.
    DigitalIoPanel(DigIo& io, CommandLine& cmd, QTabWidget* manSub, QWidget* parent = nullptr);

    // Page entry: the grid takes the focus (which loads the names and starts the refresh).
    void focusGrid();
    // A mouse button pressed on the Manual tab's page control, y pixels from its top.
    void manSubMouseDown(Qt::KeyboardModifiers mods, int y);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void showState();
    void sendCommand();

    DigIo& io_;
    CommandLine& cmd_;
    GridView* grid_;
    QRadioButton* toggle_;
    QRadioButton* momentary_;
    QRadioButton* pulse_;
    QLabel* ioNum_;
    QLineEdit* sCmd_;
    QLabel* rspDisplay_;
    QTabWidget* manSub_;
    // Key releases wait this long for a repeated press of the same key.
    static constexpr int kRepeatGapMs = 40;
    QTimer releaseTimer_;
    int releasedKey_ = 0;
};

} // namespace kvn
