#pragma once
// The "Manual" tab: ManSub with "Axis (f9)" (the axis page) and "Digital I/O (f10)". The page
// follows its own showing and hiding (the Manual tab chosen or left) and the activation of
// its window, and carries out the Manual tab's keys.
#include <QWidget>

#include "station/KeyMap.h"

class QTabWidget;
class QPushButton;

namespace kvn {

class AxisPage;
class ManualControl;
class CommandLine;
class DigIo;

class ManualPage : public QWidget {
    Q_OBJECT
  public:
    enum Page { Axis = 0, DigitalIO = 1 };
    enum XyzPage { XY = 0, Z = 1, DynamicXY = 2, OpenLoop = 3 };

    ManualPage(ManualControl& control, DigIo& io, CommandLine& cmd, QWidget* parent = nullptr);

    // The Manual tab's actions of a key (the keyboard map's result for it).
    void carryOut(const KeyResult& r, int key, Qt::KeyboardModifiers mods);
    QPushButton* stopButton() const;
    // The Manual tab was chosen: the focus goes to "Stop (space bar)" on the Axis page, to
    // the I/O grid on the Digital I/O page (never to a tab strip, where an arrow key would
    // turn the page).
    void tabEntered();

    QTabWidget* manSub;
    QTabWidget* xyzTab;
    AxisPage* axisPage;
    QWidget* ioPage;

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    ManualControl& control_;
};

} // namespace kvn
