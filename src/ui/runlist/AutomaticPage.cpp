/*
 * Builds the Automatic tab and ties it to the station in both directions: buttons, boxes and the
 * run-list grid call into the station's run and list controls, and sync reads their state back
 * into the widgets whenever the station signals a change. The constructor must keep its order: the
 * grid and groups come first, then the compile frame over the run-list frame, then the dialogs and
 * the preview opener. Only then do bind, bindRunList and sync run, because they use all of those
 * pointers. Keys reach the page two ways: as grid signals through bindRunList, and as KeyResult
 * actions through carryOut.
 */
#include "ui/runlist/AutomaticPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "runlist/RunList.h"
#include "station/KeyMap.h"
#include "station/Station.h"
#include "ui/browser/ProgramSelectionWindow.h"
#include "ui/preview/PreviewOpener.h"
#include "ui/runlist/CompileStatusFrame.h"
#include "ui/runlist/ProgressStrip.h"
#include "ui/runlist/RestartDialog.h"
#include "ui/runlist/RunListFileDialog.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

AutomaticPage::AutomaticPage(Station& station, QWidget* parent)
    : QWidget(parent), station_(station) {
    // The grid shows the list's cells, and the path and program columns are marked as file names.
    runList_ = new GridView(station_.List().Cells(), this);
    runList_->setObjectName(QStringLiteral("RunList"));
    runList_->gridModel().setFileNameColumns({ColPath, ColProgram});
    // One width in pixels per grid column, and the loop reads exactly these seven.
    const int widths[] = {90, 86, 38, 120, 70, 66, 62};
    for (int c = 0; c < 7; ++c)
        runList_->setColumnWidth(c, widths[c]);
    runList_->verticalHeader()->setFixedWidth(26);

    buildRunListFrame();
    QWidget* controls = buildRunControls();
    QVBoxLayout* side = buildParking();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(runListFrame_, 5);
    bottom->addWidget(controls, 4);
    bottom->addLayout(side, 2);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    progress_ = new ProgressStrip(this);
    lay->addWidget(runList_, 1);
    lay->addWidget(progress_);
    lay->addLayout(bottom);

    // Not in the layout: it takes the run-list frame's place when a message arrives.
    compileFrame_ = new CompileStatusFrame(station_.Log(), runListFrame_, this);

    // These are created before bind, which connects to them.
    runListDialog_ = new RunListFileDialog(station_, this);
    programWindow_ = new ProgramSelectionWindow(station_, this);
    preview_ = new PreviewOpener(station_, this);
    restartDialog_ = new RestartDialog(station_, this);

    bind();
    bindRunList();
    sync();
}

// Run-list files: Load, Save, Clear and the name of the last list.
void AutomaticPage::buildRunListFrame() {
    // Run-list files: Load, Save, Clear and the name of the last list.
    runListFrame_ = new QGroupBox(QStringLiteral("Run List"), this);
    btnLoad_ = Button("Load (f9)", "LoadLst", runListFrame_);
    btnSave_ = Button("Save (f10)", "SaveLst", runListFrame_);
    btnClear_ = Button("Clear", "BtnClr", runListFrame_);
    lstName_ = new QLabel(runListFrame_);
    lstName_->setObjectName(QStringLiteral("LstName"));
    lstName_->setFrameShape(QFrame::Panel);
    lstName_->setFrameShadow(QFrame::Sunken);
    lstName_->setAlignment(Qt::AlignCenter);
    auto* fl = new QGridLayout(runListFrame_);
    fl->addWidget(btnLoad_, 0, 0);
    fl->addWidget(btnSave_, 0, 1);
    fl->addWidget(btnClear_, 0, 2);
    fl->addWidget(lstName_, 1, 0, 1, 3);
}

QWidget* AutomaticPage::buildRunControls() {
    // Run controls.
    auto* controls = new QWidget(this);
    btnStart_ = Button("Start (f2)", "BTNStart", controls);
    btnStart_->setToolTip(QStringLiteral(" Compile programs in list and Start Machine "));
    btnStop_ = Button("Stop (f3)", "BTNStop", controls);
    btnHold_ = Button("Hold (f4)", "BtnHold", controls);
    btnCompile_ = Button("Compile", "BtnCompile", controls);
    // Both stay off until the sync at the end of the constructor reads the run's state.
    btnStart_->setEnabled(false);
    btnStop_->setEnabled(false);
    for (auto* b : {btnStart_, btnStop_, btnHold_, btnCompile_})
        b->setMinimumHeight(34);
    auto* cl = new QGridLayout(controls);
    cl->setContentsMargins(0, 6, 0, 0);
    cl->addWidget(btnStart_, 0, 0);
    cl->addWidget(btnStop_, 0, 1);
    cl->addWidget(btnHold_, 1, 0);
    cl->addWidget(btnCompile_, 1, 1);
    btnPreview_ = Button("Preview (f5)", "BtnPreview", controls);
    cl->addWidget(btnPreview_, 2, 0);
    btnRestart_ = Button("Restart From...", "BtnRestart", controls);
    btnRestart_->setToolTip(QStringLiteral(" Restart the active entry at one of its operations "));
    cl->addWidget(btnRestart_, 2, 1);
    // The feed row spans both columns, under the four run buttons and the two below them.
    cl->addWidget(buildFeedOverride(controls), 3, 0, 1, 2);
    return controls;
}

QWidget* AutomaticPage::buildFeedOverride(QWidget* controls) {
    // The feed-rate override while a run is on (also Ctrl and - / Ctrl and +).
    auto* feed = new QWidget(controls);
    feedSlower_ = Button("Feed -", "FeedSlower", feed);
    feedFaster_ = Button("Feed +", "FeedFaster", feed);
    feedSlower_->setToolTip(QStringLiteral(" Slower by 10 % (Ctrl -) "));
    feedFaster_->setToolTip(QStringLiteral(" Faster by 10 % (Ctrl +) "));
    feedOverride_ = new QLabel(feed);
    feedOverride_->setObjectName(QStringLiteral("FeedOverride"));
    feedOverride_->setAlignment(Qt::AlignCenter);
    feedOverride_->setFrameShape(QFrame::Panel);
    feedOverride_->setFrameShadow(QFrame::Sunken);
    auto* fr = new QHBoxLayout(feed);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->addWidget(feedSlower_);
    fr->addWidget(feedOverride_, 1);
    fr->addWidget(feedFaster_);
    return feed;
}

// Head parking and Run Each Once, in a column beside the run controls.
QVBoxLayout* AutomaticPage::buildParking() {
    auto* parking = new QGroupBox(QStringLiteral("Head Parking"), this);
    parkX_ = new QCheckBox(QStringLiteral("X (f7)"), parking);
    parkX_->setObjectName(QStringLiteral("ParkX"));
    parkY_ = new QCheckBox(QStringLiteral("Y (f8)"), parking);
    parkY_->setObjectName(QStringLiteral("ParkY"));
    // The sync at the end of the constructor replaces these with the run's own settings.
    parkX_->setChecked(true);
    parkY_->setChecked(true);
    auto* pl = new QHBoxLayout(parking);
    pl->addWidget(parkX_);
    pl->addWidget(parkY_);
    runOnce_ = new QCheckBox(QStringLiteral("Run Each Once"), this);
    runOnce_->setObjectName(QStringLiteral("RunOnce"));
    auto* side = new QVBoxLayout;
    side->addWidget(parking);
    side->addWidget(runOnce_);
    side->addStretch();
    return side;
}

void AutomaticPage::bind() {
    connect(btnStart_, &QPushButton::clicked, this, [this] { station_.Run().Start(); });
    connect(btnStop_, &QPushButton::clicked, this, [this] { station_.Run().Stop(); });
    connect(btnHold_, &QPushButton::clicked, this, [this] { station_.Run().Hold(); });
    connect(btnCompile_, &QPushButton::clicked, this, [this] { station_.Run().CompileButton(); });
    connect(btnPreview_, &QPushButton::clicked, preview_, &PreviewOpener::Open);
    connect(btnRestart_, &QPushButton::clicked, restartDialog_, &RestartDialog::open);
    // Each step is followed at once by sync, so the percentage label and the enabled buttons show
    // the result of this click.
    connect(feedSlower_, &QPushButton::clicked, this, [this] {
        station_.Run().StepFeedOverride(-1);
        sync();
    });
    connect(feedFaster_, &QPushButton::clicked, this, [this] {
        station_.Run().StepFeedOverride(+1);
        sync();
    });
    connect(btnClear_, &QPushButton::clicked, this, [this] { station_.List().ClearButton(); });
    connect(btnLoad_, &QPushButton::clicked, this, [this] { openRunListDialog(false); });
    connect(btnSave_, &QPushButton::clicked, this, [this] { openRunListDialog(true); });
    // clicked fires only on the operator's click, not on setChecked, so sync writing the boxes
    // does not call back into the run.
    connect(parkX_, &QCheckBox::clicked, this, [this](bool on) { station_.Run().SetParkX(on); });
    connect(parkY_, &QCheckBox::clicked, this, [this](bool on) { station_.Run().SetParkY(on); });
    connect(runOnce_, &QCheckBox::clicked, this,
            [this](bool on) { station_.Run().SetRunOnce(on); });
    // A double click that hides the compile log makes the station pump its events.
    connect(compileFrame_, &CompileStatusFrame::hidden, this, [this] { station_.PumpEvents(); });

    // Any change the station announces refreshes the whole page through sync.
    connect(&station_, &Station::changed, this, &AutomaticPage::sync);
    connect(&station_.List(), &RunListControl::programDialogRequested, programWindow_,
            &ProgramSelectionWindow::open);
    // The signal supplies the save flag that openRunListDialog takes.
    connect(&station_.List(), &RunListControl::runListDialogRequested, this,
            &AutomaticPage::openRunListDialog);
}

void AutomaticPage::bindRunList() {
    GridView* rl = runList_;
    connect(rl, &GridView::leaveCell, this, [this] { station_.List().CellLeft(); });
    connect(rl, &GridView::change, this, [this] { station_.List().Edited(); });
    // A click counts as a click on the row's heading only in the first column and only for a row
    // from 1 on.
    connect(rl, &GridView::click, this, [this](int row, int col) {
        if (col == 0 && row >= 1) station_.List().RowHeadingClicked(row);
    });
    connect(rl, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers mods, bool* consumed) {
                // Return and Enter leave consumed untouched, so the grid still handles them.
                // Delete and Insert are consumed, and Shift sets DeleteKey's flag.
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    station_.List().EnterKeyDown();
                } else if (key == Qt::Key_Delete) {
                    station_.List().DeleteKey((mods & Qt::ShiftModifier) != 0);
                    *consumed = true;
                } else if (key == Qt::Key_Insert) {
                    station_.List().InsertKey();
                    *consumed = true;
                }
                // The grid is synced after every key, handled or not, because any of the calls
                // above may change the list.
                runList_->sync();
            });
    connect(rl, &GridView::keyPress, this, [this](int ascii) {
        // 13 is the carriage return that Enter types.
        if (ascii == 13) station_.List().EnterKeyPress();
        runList_->sync();
    });

    connect(&station_.List(), &RunListControl::runListChanged, rl, &GridView::sync);
    connect(&station_.List(), &RunListControl::focusRunListRequested, this,
            &AutomaticPage::focusRunList);
    connect(&station_.List(), &RunListControl::scrollRunListRequested, this, [this](int row) {
        // Station rows count from 1 and model rows from 0, so row 5 puts model row 4 at the top.
        runList_->scrollTo(runList_->model()->index(row - 1, 0), QAbstractItemView::PositionAtTop);
    });
}

void AutomaticPage::sync() {
    btnStart_->setEnabled(station_.Run().StartEnabled());
    btnStop_->setEnabled(station_.Run().StopEnabled());
    btnLoad_->setEnabled(station_.Run().LoadClearEnabled());
    btnClear_->setEnabled(station_.Run().LoadClearEnabled());
    btnCompile_->setEnabled(station_.Run().CompileEnabled());
    // Restart is offered only when a start is possible and no run can be stopped.
    btnRestart_->setEnabled(station_.Run().StartEnabled() && !station_.Run().StopEnabled());
    // The feed buttons work only while a run can be stopped and streaming's timer runs.
    const bool runOn = station_.Run().StopEnabled() && station_.Streaming().TimerActive();
    feedSlower_->setEnabled(runOn);
    feedFaster_->setEnabled(runOn);
    feedOverride_->setText(QStringLiteral("%1 %").arg(station_.Run().FeedOverride()));
    // The blockers keep the three boxes silent until sync returns, so setting them emits nothing
    // to any listener.
    const QSignalBlocker bx(parkX_), by(parkY_), bo(runOnce_);
    parkX_->setChecked(station_.Run().ParkX());
    parkY_->setChecked(station_.Run().ParkY());
    runOnce_->setChecked(station_.Run().RunOnce());
    lstName_->setText(ToQ(station_.List().LstName()));
    runList_->sync();
    // A non-empty waiting text replaces the line figure in the strip.
    progress_->Show(station_.Streaming().Progress(), station_.RunWaiting());
}

void AutomaticPage::carryOut(const KeyResult& r) {
    // The station itself answers the tab's other keys (it asks for the run-list dialog and
    // the focus through its signals).
    if (r.Has(KeyAction::Preview)) preview_->Open();
    // The feed keys do not call sync here; the window's sync after each key shows the new
    // override.
    if (r.Has(KeyAction::FeedSlower)) station_.Run().StepFeedOverride(-1);
    if (r.Has(KeyAction::FeedFaster)) station_.Run().StepFeedOverride(+1);
}

bool AutomaticPage::runListHasFocus() const {
    QWidget* f = QApplication::focusWidget();
    // An open cell editor is a descendant of the grid, so focus in the editor counts as focus in
    // the list.
    return f && (f == runList_ || runList_->isAncestorOf(f));
}

void AutomaticPage::focusRunList() {
    if (!runListHasFocus()) runList_->setFocus();
}

void AutomaticPage::typeIntoRunList(const QKeyEvent& k) {
    // A copy of the key, delivered directly and synchronously to the grid as if it had been typed
    // there.
    QKeyEvent typed(QEvent::KeyPress, k.key(), k.modifiers(), k.text(), k.isAutoRepeat(),
                    k.count());
    QApplication::sendEvent(runList_, &typed);
}

void AutomaticPage::windowClosing() {
    // Only the run-list dialog is hidden; the page's other windows are left as they are.
    runListDialog_->hide();
}

void AutomaticPage::openRunListDialog(bool save) {
    runListDialog_->open(save);
    runList_->setFocus();
}

} // namespace kvn
