/*
 * Builds the widgets and layout of the Automatic tab but connects no signals; the widgets are
 * public members for the owning window to bind. The run-list grid view sits on top with the
 * progress strip below it. A bottom row holds the run-list file frame, the run controls and the
 * parking and run-once options. The compile status frame is created over the run-list frame and is
 * kept out of every layout.
 */
#include "runlist/ui/AutomaticPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runlist/ui/ProgressStrip.h"
#include "shell/ui/CompileStatusFrame.h"
#include "widgets/Controls.h"
#include "widgets/GridView.h"

namespace kvn {

AutomaticPage::AutomaticPage(Grid& grid, CompileStatusLog& log, QWidget* parent)
    : QWidget(parent) {
    runList = new GridView(grid, this);
    runList->setObjectName(QStringLiteral("RunList"));
    // Widths for columns 0 to 6 in order; the array and the loop bound of 7 must change together.
    const int widths[] = {90, 86, 38, 120, 70, 66, 62};
    for (int c = 0; c < 7; ++c) runList->setColumnWidth(c, widths[c]);
    runList->verticalHeader()->setFixedWidth(26);

    // Run-list files: Load, Save, Clear and the name of the last list.
    runListFrame = new QGroupBox(QStringLiteral("Run List"), this);
    btnLoad = Button("Load (f9)", "LoadLst", runListFrame);
    btnSave = Button("Save (f10)", "SaveLst", runListFrame);
    btnClear = Button("Clear", "BtnClr", runListFrame);
    lstName = new QLabel(runListFrame);
    lstName->setObjectName(QStringLiteral("LstName"));
    lstName->setFrameShape(QFrame::Panel);
    lstName->setFrameShadow(QFrame::Sunken);
    lstName->setAlignment(Qt::AlignCenter);
    auto* fl = new QGridLayout(runListFrame);
    fl->addWidget(btnLoad, 0, 0);
    fl->addWidget(btnSave, 0, 1);
    fl->addWidget(btnClear, 0, 2);
    // The name label sits on the row below the buttons and spans all three button columns.
    fl->addWidget(lstName, 1, 0, 1, 3);

    // Run controls.
    auto* controls = new QWidget(this);
    btnStart = Button("Start (f2)", "BTNStart", controls);
    btnStart->setToolTip(QStringLiteral(" Compile programs in list and Start Machine "));
    btnStop = Button("Stop (f3)", "BTNStop", controls);
    btnHold = Button("Hold (f4)", "BtnHold", controls);
    btnCompile = Button("Compile", "BtnCompile", controls);
    // Start and Stop begin disabled, and nothing in this page enables them again.
    btnStart->setEnabled(false);
    btnStop->setEnabled(false);
    for (auto* b : {btnStart, btnStop, btnHold, btnCompile}) b->setMinimumHeight(34);
    auto* cl = new QGridLayout(controls);
    cl->setContentsMargins(0, 6, 0, 0);
    cl->addWidget(btnStart, 0, 0);
    cl->addWidget(btnStop, 0, 1);
    cl->addWidget(btnHold, 1, 0);
    cl->addWidget(btnCompile, 1, 1);
    btnPreview = Button("Preview (f5)", "BtnPreview", controls);
    // Preview spans both columns, under the four run buttons.
    cl->addWidget(btnPreview, 2, 0, 1, 2);

    auto* parking = new QGroupBox(QStringLiteral("Head Parking"), this);
    parkX = new QCheckBox(QStringLiteral("X (f7)"), parking);
    parkX->setObjectName(QStringLiteral("ParkX"));
    parkY = new QCheckBox(QStringLiteral("Y (f8)"), parking);
    parkY->setObjectName(QStringLiteral("ParkY"));
    // Both parking axes start checked.
    parkX->setChecked(true);
    parkY->setChecked(true);
    auto* pl = new QHBoxLayout(parking);
    pl->addWidget(parkX);
    pl->addWidget(parkY);
    runOnce = new QCheckBox(QStringLiteral("Run Each Once"), this);
    runOnce->setObjectName(QStringLiteral("RunOnce"));
    auto* side = new QVBoxLayout;
    side->addWidget(parking);
    side->addWidget(runOnce);
    side->addStretch();

    auto* bottom = new QHBoxLayout;
    // Stretch factors 5:4:2 share the width between the file frame, the run controls and the
    // options column.
    bottom->addWidget(runListFrame, 5);
    bottom->addWidget(controls, 4);
    bottom->addLayout(side, 2);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    progress = new ProgressStrip(this);
    // Only the grid view gets a stretch factor, so it takes whatever height the progress strip and
    // the bottom row leave.
    lay->addWidget(runList, 1);
    lay->addWidget(progress);
    lay->addLayout(bottom);

    // Not in the layout: it takes the run-list frame's place when a message arrives.
    compileFrame = new CompileStatusFrame(log, runListFrame, this);
}

} // namespace kvn
