#pragma once
// The "Parameters" tab: tool offsets with the horizontal machine data, machine (field)
// offsets and axis correctors, machine limits, machine servos. Layout only.
#include <QWidget>

#include <vector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTabWidget;

namespace kvn {

class Grid;
class GridView;

struct ParameterGrids {
    Grid& toolPars;
    Grid& macOfs;
    Grid& xyCorr;
    Grid& macLims;
    Grid& servoPars;
};

class ParametersPage : public QWidget {
    Q_OBJECT
public:
    enum Page { ToolOffsets = 0, MachineOffsets = 1, MachineLimits = 2, MachineServos = 3 };
    enum MofsPage { FieldOffsets = 0, AxisCorrectors = 1 };

    ParametersPage(const ParameterGrids& grids, QWidget* parent = nullptr);

    QTabWidget* parms;

    // Tool Offsets
    GridView* toolPars;
    QMenu* toolMenu; // the six copy commands, in their order
    QGroupBox* drillPanel;
    QGroupBox* routePanel;
    QLineEdit* hHeadSize;       // HorizontalHeadSize
    QLineEdit* hHeadClearance;  // HorizontalHeadClearance
    QLineEdit* hDrillVelocity;  // HorizontalDrillVelocity
    QLineEdit* hDrillVelSize;   // HorizontalDrillVelocitySize
    QLineEdit* hDrillVelSmall;  // HorizontalDrillVelocitySmall
    QLineEdit* hRouterSize;     // HorizontalRouterSize
    QLineEdit* hRouterClearance;
    QLineEdit* hRouterVelocity;
    QLineEdit* toolClearance;   // ToolClearance
    QCheckBox* shortestTravel;  // "Optimizer"/"Sequencing" Shortest

    // Machine Offsets
    QTabWidget* mofs;
    GridView* macOfs;
    GridView* xyCorr;
    QCheckBox* enaCorr;
    QPushButton* btnApplyCorr;
    QGroupBox* xIntFrame;
    QGroupBox* yIntFrame;
    QLineEdit* xint; // interval text, with an up-down beside it
    QLineEdit* yint;
    QToolButton* xintUp;
    QToolButton* xintDown;
    QToolButton* yintUp;
    QToolButton* yintDown;
    QPushButton* xintApply;
    QPushButton* yintApply;

    // Machine Limits
    GridView* macLims;

    // Machine Servos
    GridView* servoPars;
    QPushButton* btnFmPMAC;
    QPushButton* btnFmDsk;
    QPushButton* btnSvoApply;

    // Every machine-data box, with its configuration key.
    struct DataBox {
        QLineEdit* box;
        const char* key;
    };
    std::vector<DataBox> dataBoxes() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

signals:
    void mofsShiftPressed(); // mouse press on the MOfs page control with Shift held
};

} // namespace kvn
