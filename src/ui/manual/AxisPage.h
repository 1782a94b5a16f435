#pragma once
// The "Axis (f9)" page of the Manual tab: XYZTab with "X Y", "Z ", "Dynamic XY" and
// "Open Loop", the position display, "SetPoint (f2)" and "Stop (space bar)". The page builds
// and wires its own controls; it shows the manual control's state and forwards the operator's
// events to it.
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace kvn {

class ManualControl;
class ZBarView;

class AxisPage : public QWidget {
    Q_OBJECT
  public:
    explicit AxisPage(ManualControl& control, QWidget* parent = nullptr);

    QTabWidget* xyzTab() const { return xyzTab_; }
    QPushButton* stopButton() const { return stop_; }
    // Shows the state of the manual control anew (the page is shown).
    void sync();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    QWidget* buildAxisControls(int axis);
    QWidget* buildVelocityFrame(int axis);
    QWidget* buildPositionFrame(int axis);
    QWidget* buildDynXYPage();
    QWidget* buildOpenLoopPage();
    QWidget* buildDisplay();
    void syncBox(int axis, int box);
    void syncSliders();
    void syncFree(int i);
    void syncDisplay();

    ManualControl& control_;
    QTabWidget* xyzTab_ = nullptr;
    QPushButton* stop_ = nullptr;
    std::array<std::array<QLineEdit*, 3>, 3> boxes_{}; // [axis][AxisBox]
    std::array<QSlider*, 3> velSliders_{}, posSliders_{};
    std::array<QLabel*, 3> man_{};
    QLabel* manZLetter_ = nullptr;
    QLabel* labelFEX_ = nullptr;
    QLabel* labelFEY_ = nullptr;
    QPushButton* pos_ = nullptr;
    QPushButton* fError_ = nullptr;
    ZBarView* zBar_ = nullptr;
    QLabel* dynX_ = nullptr;
    QLabel* dynY_ = nullptr;
    std::array<QPushButton*, 4> freeAxis_{};
    std::array<QLineEdit*, 4> freeVal_{};
    std::array<std::array<QPushButton*, 2>, 4> freeMove_{};
    int xyzPage_ = 0;
    bool syncing_ = false;
};

} // namespace kvn
