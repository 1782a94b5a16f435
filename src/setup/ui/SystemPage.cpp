/*
 * Builds the "System" tab as a QTabWidget of three pages: a terminal with two grid views over the
 * caller's grids side by side and a message label below, a function editor with a list, buttons
 * and a plain-text editor, and a "Computer" page with path boxes, browse buttons, a barcoding
 * group and an Apply/Revert row. The constructor connects no signals. The public member pointers
 * are what other code uses to fill and react to the widgets.
 */
#include "setup/ui/SystemPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "widgets/Controls.h"
#include "widgets/GridView.h"

namespace kvn {

namespace {

// A path box is a line edit named after its object name, given a minimum width of 300 so a long
// path stays readable. Its parent is the frame whose layout places it.
QLineEdit* PathBox(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(300);
    return e;
}

} // namespace

// Tabs get their index from the order of the addTab calls (Terminal 0, Function Editor 1, Computer
// 2), which is what the Page enum assumes, so reordering the sections changes what each enum value
// selects.
SystemPage::SystemPage(Grid& term, Grid& cmds, QWidget* parent) : QWidget(parent) {
    system = new QTabWidget(this);
    system->setObjectName(QStringLiteral("System"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(system);

    // ---- Terminal ----
    auto* terminal = new QWidget;
    auto* termFrame = new QGroupBox(QStringLiteral("PMAC Terminal"), terminal);
    pmTerm = new GridView(term, termFrame);
    pmTerm->setObjectName(QStringLiteral("PMTerm"));
    // With the header hidden and the last section stretched, the terminal's single visible column
    // fills the view's width.
    pmTerm->horizontalHeader()->hide();
    pmTerm->horizontalHeader()->setStretchLastSection(true);
    pmTerm->verticalHeader()->setFixedWidth(34);
    // The TypeWriter hint lets font matching fall back to a fixed-pitch face when no family called
    // "Monospace" exists. The same font is reused for the function editor.
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    pmTerm->setFont(mono);
    pmacCmds = new GridView(cmds, termFrame);
    pmacCmds->setObjectName(QStringLiteral("PMacCmds"));
    pmacCmds->horizontalHeader()->hide();
    pmacCmds->horizontalHeader()->setStretchLastSection(true);
    pmacCmds->verticalHeader()->setFixedWidth(26);
    // The command list is read-only and fixed at 200 pixels, so the terminal, added with stretch
    // 1, takes all the remaining width.
    pmacCmds->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pmacCmds->setFixedWidth(200);
    auto* th = new QHBoxLayout(termFrame);
    th->addWidget(pmTerm, 1);
    th->addWidget(pmacCmds);
    // The terminal frame gets stretch 1 in the column, so this sunken label keeps only its own
    // height below it.
    longMsg = new QLabel(terminal);
    longMsg->setObjectName(QStringLiteral("LongMsg"));
    longMsg->setFrameShape(QFrame::Panel);
    longMsg->setFrameShadow(QFrame::Sunken);
    auto* tv = new QVBoxLayout(terminal);
    tv->addWidget(termFrame, 1);
    tv->addWidget(longMsg);
    system->addTab(terminal, QStringLiteral("Terminal"));

    // ---- Function Editor ----
    auto* fe = new QWidget;
    editorFrame = new QGroupBox(QStringLiteral("Function Editor"), fe);
    editorFrame->setObjectName(QStringLiteral("FrameEditor"));
    functions = new QListWidget(editorFrame);
    functions->setObjectName(QStringLiteral("Functions"));
    functions->setFixedWidth(150);
    pmacEd = new QPlainTextEdit(editorFrame);
    pmacEd->setObjectName(QStringLiteral("PMacEd"));
    pmacEd->setLineWrapMode(QPlainTextEdit::NoWrap);
    pmacEd->setFont(mono);
    btnLoad = Button("Load", "BtnLoad", editorFrame);
    btnSave = Button("Save", "BtnSave", editorFrame);
    btnInit = Button("Initialize", "BtnInit", editorFrame);
    btnSim = Button("Simulate", "BtnSim", editorFrame);
    // The simulate button is created and hidden, and it is added to no layout.
    btnSim->hide();
    auto* left = new QVBoxLayout;
    left->addWidget(functions, 1);
    // Load and Save share row 0 of the grid, and Initialize spans both columns of row 1.
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnLoad, 0, 0);
    buttons->addWidget(btnSave, 0, 1);
    buttons->addWidget(btnInit, 1, 0, 1, 2);
    left->addLayout(buttons);
    auto* eh = new QHBoxLayout(editorFrame);
    eh->addLayout(left);
    // The editor takes all the width beyond the list's fixed 150 pixels.
    eh->addWidget(pmacEd, 1);
    auto* fv = new QVBoxLayout(fe);
    fv->addWidget(editorFrame);
    system->addTab(fe, QStringLiteral("Function Editor"));

    // ---- Computer ----
    auto* computer = new QWidget;
    auto* pathsFrame = new QGroupBox(QStringLiteral("Paths"), computer);
    funPath = PathBox("FunPath", pathsFrame);
    rlistPath = PathBox("RListPath", pathsFrame);
    btnBr2 = Button("Browse", "BtnBr2", pathsFrame);
    btnBr3 = Button("Browse", "BtnBr3", pathsFrame);
    // Each row of the three-column grid is label, path box, browse button. The labels get their
    // parent when the layout installs them in the frame.
    auto* pg = new QGridLayout(pathsFrame);
    pg->addWidget(new QLabel(QStringLiteral("Functions")), 0, 0);
    pg->addWidget(funPath, 0, 1);
    pg->addWidget(btnBr2, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("Run Lists")), 1, 0);
    pg->addWidget(rlistPath, 1, 1);
    pg->addWidget(btnBr3, 1, 2);

    auto* barcoding = new QGroupBox(QStringLiteral("Barcoding"), computer);
    barcoding->setObjectName(QStringLiteral("FrameBarcode"));
    progPath = PathBox("ProgPath", barcoding);
    btnBr1 = Button("Browse", "BtnBr1", barcoding);
    auto* bg = new QGridLayout(barcoding);
    bg->addWidget(new QLabel(QStringLiteral("Barcode Program Path")), 0, 0);
    bg->addWidget(progPath, 0, 1);
    bg->addWidget(btnBr1, 0, 2);
    bcEnable = new QCheckBox(QStringLiteral("Enable"), barcoding);
    bcEnable->setObjectName(QStringLiteral("BCEnable"));
    bcAutoStart = new QCheckBox(QStringLiteral("Auto Start"), barcoding);
    bcAutoStart->setObjectName(QStringLiteral("BCAutoStart"));
    btnBCSet = Button("Settings", "BtnBCSet", barcoding);
    auto* bcRow = new QHBoxLayout;
    bcRow->addWidget(bcEnable);
    bcRow->addWidget(bcAutoStart);
    bcRow->addStretch();
    bcRow->addWidget(btnBCSet);
    // The check-box row spans all three columns of row 1, and stretching the empty row 2 keeps
    // both rows at the top of the group.
    bg->addLayout(bcRow, 1, 0, 1, 3);
    bg->setRowStretch(2, 1);

    btnOK = Button("Apply", "BtnOK", computer);
    btnCan = Button("Revert", "BtnCan", computer);
    btnComm = Button("Communications", "BtnComm", computer);
    btnPlant = Button("Plant Monitoring", "BtnPlant", computer);
    // Apply and Revert sit at the left, and Plant Monitoring and Communications at the right, in
    // that order, whatever order they were created in.
    auto* bb = new QHBoxLayout;
    bb->addWidget(btnOK);
    bb->addWidget(btnCan);
    bb->addStretch();
    bb->addWidget(btnPlant);
    bb->addWidget(btnComm);
    // The button row sits between the paths group and the barcoding group, and the barcoding group
    // takes any extra height.
    auto* cv = new QVBoxLayout(computer);
    cv->addWidget(pathsFrame);
    cv->addLayout(bb);
    cv->addWidget(barcoding, 1);
    system->addTab(computer, QStringLiteral("Computer"));
}

} // namespace kvn
