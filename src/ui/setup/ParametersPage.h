#pragma once
// The "Parameters" tab: tool offsets with the horizontal machine data, machine (field)
// offsets and axis correctors, machine limits, machine servos. The page binds its own
// controls to the set-up pages' logic; the window only shows it, steps its pages and asks it
// to leave its boxes on close.
#include <QMetaObject>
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

class GridView;
class SetupPages;
class Station;

class ParametersPage : public QWidget {
    Q_OBJECT
  public:
    enum Page { ToolOffsets = 0, MachineOffsets = 1, MachineLimits = 2, MachineServos = 3 };
    enum MofsPage { FieldOffsets = 0, AxisCorrectors = 1 };

    // The set-up pages and the station outlive the page.
    ParametersPage(SetupPages& setup, Station& station, QWidget* parent = nullptr);
    ~ParametersPage() override;

    void tabShown();
    Page page() const;
    void stepPage(int delta);        // the parameter pages
    void stepOffsetsPage(int delta); // Field Offsets / Axis Correctors
    // As if the operator had left every box typed in (closing the window).
    void leaveBoxes();

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  signals:
    void mofsShiftPressed(); // mouse press on the MOfs page control with Shift held

  private:
    // Every machine-data box, with its configuration key.
    struct DataBox {
        QLineEdit* box;
        const char* key;
    };
    std::vector<DataBox> dataBoxes() const;
    // The pages, built in this order by the constructor, then bound to the set-up pages.
    void buildToolOffsets();
    QGroupBox* buildToolGrid(QWidget* tools);
    void buildDrillPanel();
    void buildRoutePanel();
    void buildMachineOffsets();
    void buildFieldOffsets();
    void buildCorrectors();
    void buildLimits();
    void buildServos();
    void bind();
    void bindToolOffsets();
    void bindMachineOffsets();
    void bindPageFocus();
    void bindLimitsAndServos();
    void sync();

    SetupPages& setup_;
    Station& station_;
    QMetaObject::Connection focusWatch_;

    QTabWidget* parms_;

    // Tool Offsets
    GridView* toolPars_;
    QMenu* toolMenu_; // the six copy commands, in their order
    QGroupBox* drillPanel_;
    QGroupBox* routePanel_;
    QLineEdit* hHeadSize_;      // HorizontalHeadSize
    QLineEdit* hHeadClearance_; // HorizontalHeadClearance
    QLineEdit* hDrillVelocity_; // HorizontalDrillVelocity
    QLineEdit* hDrillVelSize_;  // HorizontalDrillVelocitySize
    QLineEdit* hDrillVelSmall_; // HorizontalDrillVelocitySmall
    QLineEdit* hRouterSize_;    // HorizontalRouterSize
    QLineEdit* hRouterClearance_;
    QLineEdit* hRouterVelocity_;
    QLineEdit* toolClearance_;  // ToolClearance
    QCheckBox* shortestTravel_; // "Optimizer"/"Sequencing" Shortest

    // Machine Offsets
    QTabWidget* mofs_;
    GridView* macOfs_;
    GridView* xyCorr_;
    QCheckBox* enaCorr_;
    QPushButton* btnApplyCorr_;
    QGroupBox* xIntFrame_;
    QGroupBox* yIntFrame_;
    QLineEdit* xint_; // interval text, with an up-down beside it
    QLineEdit* yint_;
    QToolButton* xintUp_;
    QToolButton* xintDown_;
    QToolButton* yintUp_;
    QToolButton* yintDown_;
    QPushButton* xintApply_;
    QPushButton* yintApply_;

    // Machine Limits
    GridView* macLims_;

    // Machine Servos
    GridView* servoPars_;
    QPushButton* btnFmPMAC_;
    QPushButton* btnFmDsk_;
    QPushButton* btnSvoApply_;
};

} // namespace kvn
