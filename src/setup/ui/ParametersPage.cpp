/*
 * Builds the Parameters tab's widgets around the grids it is given and does no work of its own. An
 * outer tab widget holds four tabs: Tool Offsets, Machine Offsets (with its own two sub-tabs),
 * Machine Limits and Machine Servos. Each grid is shown through a GridView, and the boxes,
 * buttons, menu and panels are kept as members so the window can connect them and show the state
 * it reads back. dataBoxes pairs each machine-data box with its key. eventFilter turns a
 * Shift-click on the Machine Offsets tab bar into mofsShiftPressed. The drill and route panels and
 * both interval frames start hidden; showing them is left to the caller.
 */
#include "setup/ui/ParametersPage.h"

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
#include <QToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/Controls.h"
#include "widgets/GridView.h"

namespace kvn {

namespace {

// The object name is the same text as the box's key in dataBoxes, e.g. "HorizontalHeadSize". The
// width defaults to 70 pixels, and the Tool Clearance box passes 60.
QLineEdit* Box(const char* name, QWidget* parent, int width = 70) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    return e;
}

// Auto-repeat makes a held arrow keep firing clicks, so holding it keeps stepping the interval.
// The fixed 18 by 11 size lets the up and down arrows stack in one column beside the text box.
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
QGroupBox* IntervalFrame(const char* caption, const char* name, QLineEdit*& text,
                         QToolButton*& up, QToolButton*& down, QPushButton*& apply,
                         QWidget* parent) {
    // The group box is the frame that is shown or hidden as a whole. The text, arrows and Apply
    // button come back through the reference arguments.
    auto* f = new QGroupBox(QString::fromLatin1(caption), parent);
    const QString base = QString::fromLatin1(name);
    // The interval starts at "50" until the operator changes it.
    text = new QLineEdit(QStringLiteral("50"), f);
    text->setObjectName(base);
    text->setFixedWidth(60);
    // The child names are built from the base name, so "Xint" gives "XintUp", "XintDown" and
    // "XintApply".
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
    // The frame starts hidden; nothing here shows it again.
    f->hide();
    return f;
}

} // namespace

ParametersPage::ParametersPage(const ParameterGrids& g, QWidget* parent) : QWidget(parent) {
    // The outer tab widget fills the page. Tab pages below are created without a parent and are
    // reparented when they are added to it.
    parms = new QTabWidget(this);
    parms->setObjectName(QStringLiteral("Parms"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(parms);

    // ---- Tool Offsets ----
    auto* tools = new QWidget;
    auto* toolFrame = new QGroupBox(QStringLiteral("Tool Offsets"), tools);
    toolPars = new GridView(g.toolPars, toolFrame);
    toolPars->setObjectName(QStringLiteral("ToolPars"));
    toolPars->horizontalHeader()->setDefaultSectionSize(58);
    toolPars->setColumnWidth(0, 90);
    toolPars->verticalHeader()->setFixedWidth(26);
    auto* tf = new QVBoxLayout(toolFrame);
    tf->setContentsMargins(4, 2, 4, 4);
    tf->addWidget(toolPars);
    // The copy menu belongs to the grid. It is only built here; SetupPages::ToolMouseDown decides
    // when it shows, which is a right button with the active column at 2 or beyond.
    toolMenu = new QMenu(toolPars);
    for (const char* c : {"Copy From Above", "Copy From Below", "Copy From Above + 32",
                          "Copy From Below + 32", "Copy From Above - 32", "Copy From Below - 32"})
        toolMenu->addAction(QString::fromLatin1(c));

    // The panel's caption is the same text BoxCaption in SetupPages gives as the title of this
    // panel's messages.
    drillPanel = new QGroupBox(QStringLiteral("Additional Horizontal Drilling Parameters"), tools);
    drillPanel->setObjectName(QStringLiteral("FrameHorDrill"));
    hHeadSize = Box("HorizontalHeadSize", drillPanel);
    hHeadClearance = Box("HorizontalHeadClearance", drillPanel);
    hDrillVelocity = Box("HorizontalDrillVelocity", drillPanel);
    hDrillVelSize = Box("HorizontalDrillVelocitySize", drillPanel);
    hDrillVelSmall = Box("HorizontalDrillVelocitySmall", drillPanel);
    auto* dl = new QGridLayout(drillPanel);
    dl->setVerticalSpacing(2);
    dl->addWidget(new QLabel(QStringLiteral("From Center to Chuck end:")), 0, 0);
    dl->addWidget(hHeadSize, 0, 1);
    dl->addWidget(new QLabel(QStringLiteral("Bit Clearance at Edge:")), 1, 0);
    dl->addWidget(hHeadClearance, 1, 1);
    dl->addWidget(new QLabel(QStringLiteral("Default Drilling Velocity:")), 2, 0);
    dl->addWidget(hDrillVelocity, 2, 1);
    // Row 3 reads "Parts < [size] Sq mm" in the label column, with the small-parts velocity box in
    // the value column.
    auto* small = new QHBoxLayout;
    small->setSpacing(6);
    small->addWidget(new QLabel(QStringLiteral("Parts <")));
    small->addWidget(hDrillVelSize);
    small->addWidget(new QLabel(QStringLiteral("Sq mm")));
    small->addStretch();
    dl->addLayout(small, 3, 0);
    dl->addWidget(hDrillVelSmall, 3, 1);

    routePanel = new QGroupBox(QStringLiteral("Additional Horizontal Routing Parameters"), tools);
    routePanel->setObjectName(QStringLiteral("FrameHorRout"));
    hRouterSize = Box("HorizontalRouterSize", routePanel);
    hRouterClearance = Box("HorizontalRouterClearance", routePanel);
    hRouterVelocity = Box("HorizontalRouterVelocity", routePanel);
    auto* rl = new QGridLayout(routePanel);
    rl->setVerticalSpacing(2);
    rl->addWidget(new QLabel(QStringLiteral("From Center to Chuck end:")), 0, 0);
    rl->addWidget(hRouterSize, 0, 1);
    rl->addWidget(new QLabel(QStringLiteral("Bit Clearance at Edge:")), 1, 0);
    rl->addWidget(hRouterClearance, 1, 1);
    rl->addWidget(new QLabel(QStringLiteral("Default Routing Velocity:")), 2, 0);
    rl->addWidget(hRouterVelocity, 2, 1);
    // The empty stretching fourth row keeps the three routing rows at the top, level with the
    // drilling panel's first three rows.
    rl->setRowStretch(3, 1);
    // Both panels start hidden, so neither shows until the tool row's kind picks one.
    drillPanel->hide();
    routePanel->hide();

    auto* clearance = new QGroupBox(QStringLiteral("Tool Clearance"), tools);
    toolClearance = Box("ToolClearance", clearance, 60);
    auto* cl = new QHBoxLayout(clearance);
    cl->addWidget(toolClearance);
    cl->addWidget(new QLabel(QStringLiteral("mm")));

    // The two panels share one place; which one shows follows the tool row.
    auto* panels = new QWidget(tools);
    auto* pl = new QHBoxLayout(panels);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(drillPanel);
    pl->addWidget(routePanel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(panels, 1);
    shortestTravel = new QCheckBox(QStringLiteral("Shortest Head Travel"), tools);
    shortestTravel->setObjectName(QStringLiteral("ShortestTravel"));
    shortestTravel->setToolTip(
        QStringLiteral("Orders the drilling strokes for the least head travel "
                       "(programs are compiled again)"));
    auto* clearanceColumn = new QVBoxLayout;
    clearanceColumn->addWidget(clearance);
    clearanceColumn->addWidget(shortestTravel);
    clearanceColumn->addStretch();
    bottom->addLayout(clearanceColumn);
    auto* tl = new QVBoxLayout(tools);
    tl->setContentsMargins(4, 4, 4, 4);
    tl->addWidget(toolFrame, 1);
    tl->addLayout(bottom);
    // The fixed height keeps the bottom area the same size whether the drilling panel, the routing
    // panel or neither shows.
    panels->setFixedHeight(118);
    parms->addTab(tools, QStringLiteral("Tool Offsets"));

    // ---- Machine Offsets ----
    mofs = new QTabWidget;
    mofs->setObjectName(QStringLiteral("MOfs"));
    // Mouse presses on this tab bar pass through eventFilter below, which is where a Shift-click
    // is caught.
    mofs->tabBar()->installEventFilter(this);
    auto* fields = new QWidget;
    macOfs = new GridView(g.macOfs, fields);
    macOfs->setObjectName(QStringLiteral("MacOfs"));
    macOfs->verticalHeader()->setFixedWidth(92);
    macOfs->horizontalHeader()->setDefaultSectionSize(80);
    // The height is nine rows plus the header plus 4. For example, rows of 30 and a header of 25
    // give 30 × 9 + 25 + 4 = 299.
    const int gridHeight = macOfs->verticalHeader()->defaultSectionSize() * 9 +
                           macOfs->horizontalHeader()->sizeHint().height() + 4;
    // The width is the 92-pixel row heading plus three 80-pixel columns plus 4, which is 336. With
    // that fixed size the grid needs no scroll bars.
    macOfs->setFixedSize(92 + 3 * 80 + 4, gridHeight);
    macOfs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    macOfs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fieldsLabel = new QLabel(QStringLiteral("Field Offsets"), fields);
    QFont bold = fieldsLabel->font();
    bold.setBold(true);
    fieldsLabel->setFont(bold);
    const int rowH = macOfs->verticalHeader()->defaultSectionSize();
    auto* back = new QLabel(QStringLiteral("Back Fields"), fields);
    auto* front = new QLabel(QStringLiteral("Front Fields"), fields);
    for (auto* l : {back, front}) {
        // Each side label spans four grid rows.
        l->setFixedHeight(rowH * 4);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::NoFrame);
    }
    auto* side = new QVBoxLayout;
    side->setSpacing(0);
    // The spacer skips the header and the first row, so "Back Fields" stands beside rows 2 to 5
    // and "Front Fields" beside rows 6 to 9.
    side->addSpacing(macOfs->horizontalHeader()->sizeHint().height() + 2 + rowH);
    side->addWidget(back);
    side->addWidget(front);
    side->addStretch();
    auto* fg = new QGridLayout(fields);
    fg->addWidget(fieldsLabel, 0, 1, Qt::AlignHCenter);
    fg->addLayout(side, 1, 0);
    fg->addWidget(macOfs, 1, 1, Qt::AlignTop);
    fg->setColumnStretch(2, 1);
    fg->setRowStretch(2, 1);
    mofs->addTab(fields, QStringLiteral("Machine Field Offsets"));

    auto* corr = new QWidget;
    xyCorr = new GridView(g.xyCorr, corr);
    xyCorr->setObjectName(QStringLiteral("XYCorr"));
    xyCorr->horizontalHeader()->setDefaultSectionSize(70);
    xyCorr->verticalHeader()->setFixedWidth(30);
    enaCorr = new QCheckBox(QStringLiteral("Enabled"), corr);
    enaCorr->setObjectName(QStringLiteral("EnaCorr"));
    btnApplyCorr = Button("Apply Changes", "BtnApplyCorr", corr);
    // The interval helpers fill the corrector table. Per SetupPages, their Apply uses interval
    // column 1 for X and 3 for Y, and they show after a Shift-click on the tab bar.
    xIntFrame = IntervalFrame("X Interval", "Xint", xint, xintUp, xintDown, xintApply, corr);
    yIntFrame = IntervalFrame("Y Interval", "Yint", yint, yintUp, yintDown, yintApply, corr);
    auto* cs = new QVBoxLayout;
    cs->addWidget(enaCorr);
    cs->addWidget(btnApplyCorr);
    cs->addSpacing(8);
    cs->addWidget(xIntFrame);
    cs->addWidget(yIntFrame);
    cs->addStretch();
    auto* cg = new QHBoxLayout(corr);
    cg->addWidget(xyCorr, 1);
    cg->addLayout(cs);
    mofs->addTab(corr, QStringLiteral("Axis Correctors"));
    parms->addTab(mofs, QStringLiteral("Machine Offsets"));

    // ---- Machine Limits ----
    auto* limits = new QWidget;
    auto* limFrame = new QGroupBox(QStringLiteral("Machine Velocity and Position Limits"), limits);
    // The limits grid is given like the others, but per SetupPages the station holds it.
    macLims = new GridView(g.macLims, limFrame);
    macLims->setObjectName(QStringLiteral("MacLims"));
    macLims->verticalHeader()->setFixedWidth(140);
    macLims->horizontalHeader()->setDefaultSectionSize(80);
    macLims->setRowHeadingAlignment(Qt::AlignLeft);
    auto* ll = new QVBoxLayout(limFrame);
    ll->addWidget(macLims);
    auto* lv = new QVBoxLayout(limits);
    lv->addWidget(limFrame);
    parms->addTab(limits, QStringLiteral("Machine Limits"));

    // ---- Machine Servos ----
    auto* servos = new QWidget;
    servoPars = new GridView(g.servoPars, servos);
    servoPars->setObjectName(QStringLiteral("ServoPars"));
    servoPars->verticalHeader()->setFixedWidth(160);
    servoPars->horizontalHeader()->setDefaultSectionSize(90);
    servoPars->setRowHeadingAlignment(Qt::AlignLeft);
    // The three servo buttons sit in a column to the right of the servo grid, with a stretch below
    // them.
    btnFmPMAC = Button("From PMAC", "BtnFmPMAC", servos);
    btnFmDsk = Button("From Disk", "BtnFmDsk", servos);
    btnSvoApply = Button("Apply Parameters", "BtnSvoApply", servos);
    auto* sb = new QVBoxLayout;
    sb->addWidget(btnFmPMAC);
    sb->addWidget(btnFmDsk);
    sb->addWidget(btnSvoApply);
    sb->addStretch();
    auto* sl = new QHBoxLayout(servos);
    sl->addWidget(servoPars, 1);
    sl->addLayout(sb);
    parms->addTab(servos, QStringLiteral("Machine Servos"));
}

// Each pair holds a box and its key in section "MachineData", as taken by BoxText, BoxChanged and
// BoxLeft. The key strings match the boxes' object names. A box that is not in this list is paired
// with no key.
std::vector<ParametersPage::DataBox> ParametersPage::dataBoxes() const {
    return {{hHeadSize, "HorizontalHeadSize"},
            {hHeadClearance, "HorizontalHeadClearance"},
            {hDrillVelocity, "HorizontalDrillVelocity"},
            {hDrillVelSize, "HorizontalDrillVelocitySize"},
            {hDrillVelSmall, "HorizontalDrillVelocitySmall"},
            {hRouterSize, "HorizontalRouterSize"},
            {hRouterClearance, "HorizontalRouterClearance"},
            {hRouterVelocity, "HorizontalRouterVelocity"},
            {toolClearance, "ToolClearance"}};
}

// Only a mouse press with Shift held on the Machine Offsets tab bar emits the signal. The event is
// still passed to QWidget::eventFilter, so the click goes on to the tab bar as usual.
bool ParametersPage::eventFilter(QObject* o, QEvent* e) {
    if (o == mofs->tabBar() && e->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(e)->modifiers() & Qt::ShiftModifier))
        emit mofsShiftPressed();
    return QWidget::eventFilter(o, e);
}

} // namespace kvn
