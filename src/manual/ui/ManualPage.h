#pragma once
// The "Manual" tab's page controls: "Axis (f9)" (holding XYZTab) and "Digital I/O (f10)".
// The controls of each page are added by the manual-control widgets.
#include <QWidget>

class QTabWidget;

namespace kvn {

class CommandLine;
class DigIo;
class DigitalIoPanel;

class ManualPage : public QWidget {
    Q_OBJECT
public:
    enum Page { Axis = 0, DigitalIO = 1 };
    enum XyzPage { XY = 0, Z = 1, DynamicXY = 2, OpenLoop = 3 };

    ManualPage(DigIo& io, CommandLine& cmd, QWidget* parent = nullptr);

    QTabWidget* manSub;
    QTabWidget* xyzTab;
    QWidget* axisPage;
    QWidget* ioPage;

  private:
    DigitalIoPanel* ioPanel_;
};

} // namespace kvn
