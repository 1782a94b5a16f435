/*
 * Builds the Parameters page of set-up: an outer tab widget whose pages are grids over set-up
 * tables, data boxes and buttons, with Machine Offsets itself split into two inner tabs. The
 * widgets hold no logic of their own. bind() routes each grid, box, checkbox and button event to a
 * SetupPages call, and sync(), run on each changed signal from SetupPages, reads back which panels
 * and helpers show and redraws the grids. All build steps must run before bind(), which uses every
 * widget they create. A focus watch on the application, disconnected in the destructor, reports
 * when the focus leaves the parameter tabs.
 */
#include "ui/setup/ParametersPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <QAction>
#include <QApplication>
#include <QCursor>

#include <tuple>
#include <utility>

#include "setup/SetupPages.h"
#include "station/Station.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// True when w is the area itself or nested anywhere in it; a null w, as focusChanged passes when
// nothing had the focus, is never inside.
bool Inside(QWidget* w, QWidget* area) {
    return w && (w == area || area->isAncestorOf(w));
}

QLineEdit* Box(const char* name, QWidget* parent, int width = 70) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}

// Auto-repeat makes a held arrow keep emitting clicked, so holding it steps the interval again and
// again.
QToolButton* Arrow(Qt::ArrowType type, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(type);
    b->setAutoRepeat(true);
    b->setFixedSize(18, 11);
    return b;
}

// A text box with an up-down beside it: the interval may be any number (12.5), the arrows
// step it by one.
QGroupBox* IntervalFrame(const char* caption, const char* name, QLineEdit*& text, QToolButton*& up,
                         QToolButton*& down, QPushButton*& apply, QWidget* parent) {
    // Object names come from name: with "Xint" the frame is XintFrame, the arrows XintUp and
    // XintDown and the button XintApply. The frame starts hidden; sync() shows it when SetupPages
    // says the intervals are visible.
    auto* f = new QGroupBox(QString::fromLatin1(caption), parent);
    const QString base = QString::fromLatin1(name);
    f->setObjectName(base + QStringLiteral("Frame"));
    // Starts at 50; the arrows step whatever text the box holds at the time.
    text = new QLineEdit(QStringLiteral("50"), f);
    text->setObjectName(base);
    text->setFixedWidth(60);
    up = Arrow(Qt::UpArrow, base + QStringLiteral("Up"), f);
    down = Arrow(Qt::DownArrow, base + QStringLiteral("Down"), f);
    apply = Button("Apply", (std::string(name) + "Apply").c_str(), f);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    auto* l = new QHBoxLayout(f);
    l->setSpacing(0);
    l->addWidget(text);
    l->addLayout(arrows);
    l->addSpacing(6);
    l->addWidget(apply);
    f->hide();
    return f;
}

} // namespace

ParametersPage::ParametersPage(SetupPages& setup, Station& station, QWidget* parent)
    : QWidget(parent), setup_(setup), station_(station) {
    parms_ = new QTabWidget(this);
    parms_->setObjectName(QStringLiteral("Parms"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(parms_);

    // The build order fixes the outer tab indexes, 0 to 3 in the order the tabs are added, which
    // page() casts to Page and the focus handler uses to index its controls.
    buildToolOffsets();
    buildMachineOffsets();
    buildLimits();
    buildServos();
    bind();
    // From here on, each change in SetupPages reaches the widgets through sync().
    connect(&setup_, &SetupPages::changed, this, &ParametersPage::sync);
}

void ParametersPage::buildToolOffsets() {
    auto* tools = new QWidget;
    QGroupBox* toolFrame = buildToolGrid(tools);
    // Both horizontal panels are built now and hidden; sync() shows whichever SetupPages reports
    // for the tool row.
    drillPanel_ = new QGroupBox(QStringLiteral("Additional Horizontal Drilling Parameters"), tools);
    buildDrillPanel();
    routePanel_ = new QGroupBox(QStringLiteral("Additional Horizontal Routing Parameters"), tools);
    buildRoutePanel();
    drillPanel_->hide();
    routePanel_->hide();

    auto* clearance = new QGroupBox(QStringLiteral("Tool Clearance"), tools);
    toolClearance_ = Box("ToolClearance", clearance, 60);
    auto* cl = new QHBoxLayout(clearance);
    cl->addWidget(toolClearance_);
    cl->addWidget(new QLabel(QStringLiteral("mm")));

    // The two panels share one place; which one shows follows the tool row.
    auto* panels = new QWidget(tools);
    auto* pl = new QHBoxLayout(panels);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(drillPanel_);
    pl->addWidget(routePanel_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(panels, 1);
    shortestTravel_ = new QCheckBox(QStringLiteral("Shortest Head Travel"), tools);
    shortestTravel_->setObjectName(QStringLiteral("ShortestTravel"));
    shortestTravel_->setToolTip(
        QStringLiteral("Orders the drilling strokes for the least head travel "
                       "(programs are compiled again)"));
    auto* clearanceColumn = new QVBoxLayout;
    clearanceColumn->addWidget(clearance);
    clearanceColumn->addWidget(shortestTravel_);
    clearanceColumn->addStretch();
    bottom->addLayout(clearanceColumn);
    auto* tl = new QVBoxLayout(tools);
    tl->setContentsMargins(4, 4, 4, 4);
    tl->addWidget(toolFrame, 1);
    tl->addLayout(bottom);
    // A fixed height keeps the clearance column and the grid above from moving when sync() shows
    // or hides the panels.
    panels->setFixedHeight(118);
    parms_->addTab(tools, QStringLiteral("Tool Offsets"));
}

QGroupBox* ParametersPage::buildToolGrid(QWidget* tools) {
    auto* toolFrame = new QGroupBox(QStringLiteral("Tool Offsets"), tools);
    toolPars_ = new GridView(setup_.ToolPars(), toolFrame);
    toolPars_->setObjectName(QStringLiteral("ToolPars"));
    toolPars_->horizontalHeader()->setDefaultSectionSize(58);
    toolPars_->setColumnWidth(0, 90);
    toolPars_->verticalHeader()->setFixedWidth(26);
    auto* tf = new QVBoxLayout(toolFrame);
    tf->setContentsMargins(4, 2, 4, 4);
    tf->addWidget(toolPars_);
    // The order of the menu's actions is the ToolCopy order: bindToolOffsets casts the chosen
    // action's index (0 to 5) straight to ToolCopy, so reordering these strings changes which copy
    // runs.
    toolMenu_ = new QMenu(toolPars_);
    for (const char* c : {"Copy From Above", "Copy From Below", "Copy From Above + 32",
                          "Copy From Below + 32", "Copy From Above - 32", "Copy From Below - 32"})
        toolMenu_->addAction(QString::fromLatin1(c));
    return toolFrame;
}

void ParametersPage::buildDrillPanel() {
    drillPanel_->setObjectName(QStringLiteral("FrameHorDrill"));
    hHeadSize_ = Box("HorizontalHeadSize", drillPanel_);
    hHeadClearance_ = Box("HorizontalHeadClearance", drillPanel_);
    hDrillVelocity_ = Box("HorizontalDrillVelocity", drillPanel_);
    hDrillVelSize_ = Box("HorizontalDrillVelocitySize", drillPanel_);
    hDrillVelSmall_ = Box("HorizontalDrillVelocitySmall", drillPanel_);
    auto* dl = new QGridLayout(drillPanel_);
    dl->setVerticalSpacing(2);
    dl->addWidget(new QLabel(QStringLiteral("From Center to Chuck end:")), 0, 0);
    dl->addWidget(hHeadSize_, 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("Bit Clearance at Edge:")), 1, 0);
    dl->addWidget(hHeadClearance_, 1, 1);
    dl->addWidget(new QLabel(QStringLiteral("Default Drilling Velocity:")), 2, 0);
    dl->addWidget(hDrillVelocity_, 2, 1);
    // The small-parts threshold sits in column 0 with its labels, and the velocity for parts under
    // it in column 1, like the rows above.
    auto* small = new QHBoxLayout;
    small->setSpacing(6);
    small->addWidget(new QLabel(QStringLiteral("Parts <")));
    small->addWidget(hDrillVelSize_);
    small->addWidget(new QLabel(QStringLiteral("Sq mm")));
    small->addStretch();
    dl->addLayout(small, 3, 0);
    dl->addWidget(hDrillVelSmall_, 3, 1);
}

void ParametersPage::buildRoutePanel() {
    routePanel_->setObjectName(QStringLiteral("FrameHorRout"));
    hRouterSize_ = Box("HorizontalRouterSize", routePanel_);
    hRouterClearance_ = Box("HorizontalRouterClearance", routePanel_);
    hRouterVelocity_ = Box("HorizontalRouterVelocity", routePanel_);
    auto* rl = new QGridLayout(routePanel_);
    rl->setVerticalSpacing(2);
    rl->addWidget(new QLabel(QStringLiteral("From Center to Chuck end:")), 0, 0);
    rl->addWidget(hRouterSize_, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Bit Clearance at Edge:")), 1, 0);
    rl->addWidget(hRouterClearance_, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Default Routing Velocity:")), 2, 0);
    rl->addWidget(hRouterVelocity_, 2, 1);
    // Row 3 takes the spare height, so the three routing rows stay at the top of the shared
    // fixed-height area.
    rl->setRowStretch(3, 1);
}

void ParametersPage::buildMachineOffsets() {
    mofs_ = new QTabWidget;
    mofs_->setObjectName(QStringLiteral("MOfs"));
    // The filter on the inner tab bar is how eventFilter sees Shift-clicks on those tabs.
    mofs_->tabBar()->installEventFilter(this);
    buildFieldOffsets();
    buildCorrectors();
    parms_->addTab(mofs_, QStringLiteral("Machine Offsets"));
}

void ParametersPage::buildFieldOffsets() {
    auto* fields = new QWidget;
    macOfs_ = new GridView(setup_.MacOfs(), fields);
    macOfs_->setObjectName(QStringLiteral("MacOfs"));
    macOfs_->verticalHeader()->setFixedWidth(92);
    macOfs_->horizontalHeader()->setDefaultSectionSize(80);
    // Sized for exactly nine rows plus the header: with 30-pixel rows and a 24-pixel header,
    // 9×30+24+4 = 298. With both scrollbars off the grid never scrolls.
    const int gridHeight = macOfs_->verticalHeader()->defaultSectionSize() * 9 +
                           macOfs_->horizontalHeader()->sizeHint().height() + 4;
    // Width is the 92-pixel row header plus three 80-pixel columns plus 4, that is 336.
    macOfs_->setFixedSize(92 + 3 * 80 + 4, gridHeight);
    macOfs_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    macOfs_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fieldsLabel = new QLabel(QStringLiteral("Field Offsets"), fields);
    QFont bold = fieldsLabel->font();
    bold.setBold(true);
    fieldsLabel->setFont(bold);
    const int rowH = macOfs_->verticalHeader()->defaultSectionSize();
    auto* back = new QLabel(QStringLiteral("Back Fields"), fields);
    auto* front = new QLabel(QStringLiteral("Front Fields"), fields);
    for (auto* l : {back, front}) {
        l->setFixedHeight(rowH * 4);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::NoFrame);
    }
    auto* side = new QVBoxLayout;
    side->setSpacing(0);
    // The spacing skips the header and one row, so with four rows each, Back Fields faces rows 2
    // to 5 and Front Fields rows 6 to 9.
    side->addSpacing(macOfs_->horizontalHeader()->sizeHint().height() + 2 + rowH);
    side->addWidget(back);
    side->addWidget(front);
    side->addStretch();
    auto* fg = new QGridLayout(fields);
    fg->addWidget(fieldsLabel, 0, 1, Qt::AlignHCenter);
    fg->addLayout(side, 1, 0);
    fg->addWidget(macOfs_, 1, 1, Qt::AlignTop);
    // Column 2 and row 2 take the extra space, so the label and grid stay fixed at the top left.
    fg->setColumnStretch(2, 1);
    fg->setRowStretch(2, 1);
    mofs_->addTab(fields, QStringLiteral("Machine Field Offsets"));
}

void ParametersPage::buildCorrectors() {
    auto* corr = new QWidget;
    xyCorr_ = new GridView(setup_.XYCorr(), corr);
    xyCorr_->setObjectName(QStringLiteral("XYCorr"));
    xyCorr_->horizontalHeader()->setDefaultSectionSize(70);
    xyCorr_->verticalHeader()->setFixedWidth(30);
    enaCorr_ = new QCheckBox(QStringLiteral("Enabled"), corr);
    enaCorr_->setObjectName(QStringLiteral("EnaCorr"));
    btnApplyCorr_ = Button("Apply Changes", "BtnApplyCorr", corr);
    // IntervalFrame fills the X and Y text, arrow and apply members through its reference
    // parameters.
    xIntFrame_ = IntervalFrame("X Interval", "Xint", xint_, xintUp_, xintDown_, xintApply_, corr);
    yIntFrame_ = IntervalFrame("Y Interval", "Yint", yint_, yintUp_, yintDown_, yintApply_, corr);
    auto* cs = new QVBoxLayout;
    cs->addWidget(enaCorr_);
    cs->addWidget(btnApplyCorr_);
    cs->addSpacing(8);
    cs->addWidget(xIntFrame_);
    cs->addWidget(yIntFrame_);
    cs->addStretch();
    auto* cg = new QHBoxLayout(corr);
    cg->addWidget(xyCorr_, 1);
    cg->addLayout(cs);
    mofs_->addTab(corr, QStringLiteral("Axis Correctors"));
}

void ParametersPage::buildLimits() {
    // ---- Machine Limits ----
    auto* limits = new QWidget;
    auto* limFrame = new QGroupBox(QStringLiteral("Machine Velocity and Position Limits"), limits);
    // Unlike the other grids, the limits table comes from the station's set-up rather than from
    // SetupPages.
    macLims_ = new GridView(station_.Setup().LimitsCells(), limFrame);
    macLims_->setObjectName(QStringLiteral("MacLims"));
    macLims_->verticalHeader()->setFixedWidth(140);
    macLims_->horizontalHeader()->setDefaultSectionSize(80);
    macLims_->setRowHeadingAlignment(Qt::AlignLeft);
    auto* ll = new QVBoxLayout(limFrame);
    ll->addWidget(macLims_);
    auto* lv = new QVBoxLayout(limits);
    lv->addWidget(limFrame);
    parms_->addTab(limits, QStringLiteral("Machine Limits"));
}

void ParametersPage::buildServos() {
    // ---- Machine Servos ----
    auto* servos = new QWidget;
    servoPars_ = new GridView(setup_.ServoPars(), servos);
    servoPars_->setObjectName(QStringLiteral("ServoPars"));
    servoPars_->verticalHeader()->setFixedWidth(160);
    servoPars_->horizontalHeader()->setDefaultSectionSize(90);
    servoPars_->setRowHeadingAlignment(Qt::AlignLeft);
    btnFmPMAC_ = Button("From PMAC", "BtnFmPMAC", servos);
    btnFmDsk_ = Button("From Disk", "BtnFmDsk", servos);
    btnSvoApply_ = Button("Apply Parameters", "BtnSvoApply", servos);
    auto* sb = new QVBoxLayout;
    sb->addWidget(btnFmPMAC_);
    sb->addWidget(btnFmDsk_);
    sb->addWidget(btnSvoApply_);
    sb->addStretch();
    auto* sl = new QHBoxLayout(servos);
    sl->addWidget(servoPars_, 1);
    sl->addLayout(sb);
    parms_->addTab(servos, QStringLiteral("Machine Servos"));
}

ParametersPage::~ParametersPage() {
    // The focus moves while the window's widgets go; by then the grids are gone.
    disconnect(focusWatch_);
}

// Each grid, box and button event goes to the set-up pages; the widgets show what they hold.
void ParametersPage::bind() {
    // Cells that hold numbers take only numbers.
    const std::pair<GridView*, SetupGrid> numberGrids[] = {{toolPars_, SetupGrid::Tools},
                                                           {macOfs_, SetupGrid::Offsets},
                                                           {xyCorr_, SetupGrid::Correctors},
                                                           {macLims_, SetupGrid::Limits},
                                                           {servoPars_, SetupGrid::Servos}};
    // Each grid's model sends typed text to CellTyped with its own SetupGrid tag; the row is
    // ignored, and column, new text and old text are passed on. grid = grid copies the binding,
    // since a structured binding cannot be captured directly before C++20.
    for (const auto& [view, grid] : numberGrids) {
        view->gridModel().setCellCheck(
            [this, grid = grid](int, int col, const std::string& text, const std::string& old) {
                return setup_.CellTyped(grid, col, text, old);
            });
    }

    // The four binders need all the widgets from the build steps to exist already.
    bindToolOffsets();
    bindMachineOffsets();
    bindPageFocus();
    bindLimitsAndServos();
}

void ParametersPage::bindToolOffsets() {
    // Tool offsets.
    connect(toolPars_, &GridView::change, this, [this] { setup_.ToolChange(); });
    connect(toolPars_, &GridView::lostFocus, this, [this] { setup_.ToolLostFocus(); });
    connect(toolPars_, &GridView::leaveCell, this,
            [this](int, int, int newRow, int) { setup_.ToolLeaveCell(newRow); });
    connect(toolPars_, &GridView::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                // The menu opens only when ToolMouseDown, told whether this was the right button,
                // returns true; a dismissed menu returns null, whose index is -1, so no copy runs.
                if (!setup_.ToolMouseDown(button == Qt::RightButton)) return;
                QAction* chosen = toolMenu_->exec(QCursor::pos());
                const int i = toolMenu_->actions().indexOf(chosen);
                if (i >= 0) setup_.ToolCopyCommand(static_cast<ToolCopy>(i));
            });

    // Machine data boxes.
    for (const auto& [box, key] : dataBoxes()) {
        // Each box is loaded from SetupPages; each edit is reported as typed, and on leaving, the
        // box is rewritten with what BoxLeft returns, so the shown text is always SetupPages'
        // answer.
        box->setText(ToQ(setup_.BoxText(key)));
        connect(box, &QLineEdit::textEdited, this,
                [this, key = key](const QString& text) { setup_.BoxChanged(key, FromQ(text)); });
        connect(box, &QLineEdit::editingFinished, this, [this, box = box, key = key] {
            box->setText(ToQ(setup_.BoxLeft(key, FromQ(box->text()))));
        });
    }

    shortestTravel_->setChecked(setup_.ShortestTravel());
    connect(shortestTravel_, &QCheckBox::clicked, this,
            [this](bool on) { setup_.ShortestTravelClicked(on); });
}

void ParametersPage::bindMachineOffsets() {
    // Field offsets.
    connect(macOfs_, &GridView::change, this, [this] { setup_.OffsetsChange(); });
    connect(macOfs_, &GridView::lostFocus, this, [this] { setup_.OffsetsLostFocus(); });

    // Machine Offsets page control and the corrector tables.
    enaCorr_->setChecked(station_.Run().Correctors());
    connect(enaCorr_, &QCheckBox::clicked, this, [this](bool on) { setup_.EnaCorrClick(on); });
    connect(this, &ParametersPage::mofsShiftPressed, this,
            [this] { setup_.OffsetsShiftPressed(); });
    // The inner tab index is cast straight to SetupPages::OffsetsPage, so the inner tab order must
    // match that enum; the matching grid then takes the focus.
    connect(mofs_, &QTabWidget::currentChanged, this, [this](int page) {
        setup_.OffsetsPageSelected(static_cast<SetupPages::OffsetsPage>(page));
        if (page == FieldOffsets) macOfs_->setFocus();
        if (page == AxisCorrectors) xyCorr_->setFocus();
    });
    connect(xintApply_, &QPushButton::clicked, this,
            [this] { setup_.IntervalApply(1, FromQ(xint_->text())); });
    connect(yintApply_, &QPushButton::clicked, this,
            [this] { setup_.IntervalApply(3, FromQ(yint_->text())); });
    const std::tuple<QToolButton*, QLineEdit*, int> steps[] = {
        {xintUp_, xint_, 1}, {xintDown_, xint_, -1}, {yintUp_, yint_, 1}, {yintDown_, yint_, -1}};
    // The step is applied to the text in the box, not to a stored value, so typing 12.5 and
    // pressing up steps from 12.5.
    for (const auto& [arrow, box, step] : steps) {
        connect(arrow, &QToolButton::clicked, this, [box = box, step = step] {
            box->setText(ToQ(SetupPages::IntervalStep(FromQ(box->text()), step)));
        });
    }
    connect(xyCorr_, &GridView::change, this, [this] { setup_.CorrectorsChange(); });
    connect(btnApplyCorr_, &QPushButton::clicked, this, [this] { setup_.ApplyCorrectorChanges(); });
    connect(xyCorr_, &GridView::lostFocus, this, [this] { setup_.CorrectorsLostFocus(); });
}

void ParametersPage::bindPageFocus() {
    // Page selection gives the page's main control the focus; the Machine Offsets page
    // control getting it hides the interval helpers.
    connect(parms_, &QTabWidget::currentChanged, this, [this](int page) {
        // Machine Offsets is handled apart: SetupPages is told which inner page is showing, and
        // that page's grid takes the focus rather than the inner tab bar.
        if (page == MachineOffsets) {
            setup_.OffsetsGotFocus(static_cast<SetupPages::OffsetsPage>(mofs_->currentIndex()));
            if (mofs_->currentIndex() == AxisCorrectors)
                xyCorr_->setFocus();
            else
                macOfs_->setFocus();
            return;
        }
        // The array is indexed by outer tab, in the order the tabs were added; an index outside 0
        // to 3, such as -1 when no tab is current, does nothing.
        QWidget* main[] = {toolPars_, mofs_, macLims_, servoPars_};
        if (page >= 0 && page < 4) main[page]->setFocus();
    });

    // The focus leaving the parameter pages (to another control of this window; a message
    // box or a menu is not a focus change here).
    focusWatch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // A null new focus or one in another top-level window returns early; a move from one
            // parameter widget to another is not reported either, only one that leaves parms_.
            if (!now || now->window() != window()) return;
            if (Inside(old, parms_) && !Inside(now, parms_)) setup_.ParmsLostFocus();
        });
}

void ParametersPage::bindLimitsAndServos() {
    // Limits.
    connect(macLims_, &GridView::change, this, [this] { setup_.LimitsChange(); });
    connect(macLims_, &GridView::lostFocus, this, [this] { setup_.LimitsLostFocus(); });

    // Servos.
    connect(servoPars_, &GridView::change, this,
            [this](int row, int col) { setup_.ServoCellChanged(row, col); });
    connect(btnFmPMAC_, &QPushButton::clicked, this, [this] { setup_.ServoFromPmac(); });
    connect(btnFmDsk_, &QPushButton::clicked, this, [this] { setup_.ServoFromDisk(); });
    connect(btnSvoApply_, &QPushButton::clicked, this, [this] {
        // The wait cursor covers the whole ServoApply call, which runs on the UI thread until it
        // returns.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setup_.ServoApply();
        QApplication::restoreOverrideCursor();
    });
}

void ParametersPage::sync() {
    // On each changed signal, visibility and enablement are recomputed from SetupPages, and the
    // listed grids redraw from their models.
    drillPanel_->setVisible(setup_.Panels().drilling);
    routePanel_->setVisible(setup_.Panels().routing);
    xIntFrame_->setVisible(setup_.IntervalsVisible());
    yIntFrame_->setVisible(setup_.IntervalsVisible());
    btnApplyCorr_->setEnabled(setup_.ApplyCorrEnabled());
    for (GridView* v : {toolPars_, macOfs_, xyCorr_, servoPars_})
        v->sync();
}

void ParametersPage::tabShown() {
    setup_.ParametersTabShown();
}

ParametersPage::Page ParametersPage::page() const {
    // Correct only while the outer tab order matches the Page enum.
    return static_cast<Page>(parms_->currentIndex());
}

void ParametersPage::stepPage(int delta) {
    StepTab(parms_, delta);
}

void ParametersPage::stepOffsetsPage(int delta) {
    StepTab(mofs_, delta);
}

void ParametersPage::leaveBoxes() {
    for (const auto& [box, key] : dataBoxes()) {
        // Only boxes edited since their text was last set are committed; setText clears the
        // modified flag, so a box is not sent twice.
        if (box->isModified()) box->setText(ToQ(setup_.BoxLeft(key, FromQ(box->text()))));
    }
}

std::vector<ParametersPage::DataBox> ParametersPage::dataBoxes() const {
    // Pairs each box with its SetupPages key; bindToolOffsets and leaveBoxes both walk this one
    // list, so a new box needs an entry here.
    return {{hHeadSize_, "HorizontalHeadSize"},
            {hHeadClearance_, "HorizontalHeadClearance"},
            {hDrillVelocity_, "HorizontalDrillVelocity"},
            {hDrillVelSize_, "HorizontalDrillVelocitySize"},
            {hDrillVelSmall_, "HorizontalDrillVelocitySmall"},
            {hRouterSize_, "HorizontalRouterSize"},
            {hRouterClearance_, "HorizontalRouterClearance"},
            {hRouterVelocity_, "HorizontalRouterVelocity"},
            {toolClearance_, "ToolClearance"}};
}

bool ParametersPage::eventFilter(QObject* o, QEvent* e) {
    // A Shift-press on the inner tab bar raises mofsShiftPressed, which bindMachineOffsets
    // forwards to SetupPages; the event still goes on to the tab bar, so the tab switches as
    // usual.
    if (o == mofs_->tabBar() && e->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier))
        emit mofsShiftPressed();
    return QWidget::eventFilter(o, e);
}

} // namespace kvn
