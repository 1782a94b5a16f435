/*
 * Builds the main window over one Station, connects its widgets and the station's signals, and
 * filters key events application-wide through the station's keyboard map. Control goes from widget
 * signals and keys into Station methods. Results come back through Station::changed into
 * syncControls, while a 250 ms timer resyncs the message panels and the visible grids for changes
 * that nobody announced. Each key result is carried out twice: as window-level actions in carryOut
 * and as manual-page actions in ManualPage::carryOut. On destruction the window removes its filter
 * and deletes the tabs before the members they show.
 */
#include "shell/ui/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "browser/ui/ProgramSelectionWindow.h"
#include "controller/ControllerLink.h"
#include "controller/ui/MessagePanels.h"
#include "history/ui/HistoryPage.h"
#include "runlist/ui/AutomaticPage.h"
#include "runlist/ui/ProgressStrip.h"
#include "runlist/ui/RunListFileDialog.h"
#include "setup/SetupPages.h"
#include "station/StationSetupHost.h"
#include "setup/ui/ParametersPage.h"
#include "setup/ui/SystemPage.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/CompileStatusFrame.h"
#include "widgets/GridView.h"
#include "widgets/Latin1.h"
#include "shell/ui/Logo.h"
#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "manual/ManualControl.h"
#include "manual/ui/ManualPage.h"
#include "station/Station.h"
#include "toolpath/ui/PreviewOpener.h"

namespace kvn {

namespace {

// The window's fixed client size at 96 dots per inch; Qt scales it on denser screens.
constexpr int kWidth = 800;
constexpr int kHeight = 567;

// Moves the tab by delta and does nothing past either end; at index 0 with delta -1 the tab stays
// where it is.
void Step(QTabWidget* tabs, int delta) {
    const int i = tabs->currentIndex() + delta;
    if (i >= 0 && i < tabs->count()) tabs->setCurrentIndex(i);
}

} // namespace

MainWindow::MainWindow(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      station_(station), setupHost_(std::make_unique<StationSetupHost>(station)),
      setup_(std::make_unique<SetupPages>(*setupHost_)),
      digIo_(std::make_unique<DigIo>(station.Link())),
      commandLine_(std::make_unique<CommandLine>(station.Link())) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(ToQ(station_.Title()));
    // Uses the same constants that placeOnScreen centres the window with.
    setFixedSize(kWidth, kHeight);

    mainTab_ = new QTabWidget(this);
    mainTab_->setObjectName(QStringLiteral("MainTab"));
    // The pages end up owned by the tab widget through addTab, which is why the destructor can
    // remove them all by deleting mainTab_.
    automatic_ = new AutomaticPage(station_.List().Cells(), station_.Log());
    // DigIo holds only the link, so it gets the function directory and event pumping from the
    // station through these callbacks.
    digIo_->SetFunctionDir([this] { return station_.FunPath(); });
    digIo_->SetPumpHook([this] { station_.PumpEvents(); });
    manual_ = new ManualPage(station_.Manual(), *digIo_, *commandLine_);
    setup_->SetBeep([] { QApplication::beep(); });
    parameters_ = new ParametersPage(*setup_, station_);
    system_ = new SystemPage(*setup_, station_);
    mainTab_->addTab(automatic_, QStringLiteral("Automatic"));
    mainTab_->addTab(manual_, QStringLiteral("Manual"));
    mainTab_->addTab(parameters_, QStringLiteral("Parameters"));
    mainTab_->addTab(system_, QStringLiteral("System"));
    // History is a sub-page of the System tab, not a main tab of its own.
    system_->addPage(new HistoryPage(station_.Streaming().History()), QStringLiteral("History"));

    sysPanel_ = new SystemMessagesPanel(station_.Poll(), this);
    machPanel_ = new MachineMessagesPanel(station_.Poll(), this);
    logo_ = new LogoLabel(this);
    logo_->setObjectName(QStringLiteral("Logo"));
    logo_->setPixmap(LogoPixmap(QSize(186, 54)));
    logo_->setAlignment(Qt::AlignCenter);
    virtualLabel_ = new QLabel(QStringLiteral("Virtual controller"), this);
    virtualLabel_->setObjectName(QStringLiteral("VirtualLabel"));
    virtualLabel_->setAlignment(Qt::AlignCenter);
    virtualLabel_->setAutoFillBackground(true);
    {
        QPalette p = virtualLabel_->palette();
        // Orange with bold black text; the label stays hidden until setVirtualController turns it
        // on.
        p.setColor(QPalette::Window, QColor(255, 160, 0));
        p.setColor(QPalette::WindowText, Qt::black);
        virtualLabel_->setPalette(p);
        QFont f = virtualLabel_->font();
        f.setBold(true);
        virtualLabel_->setFont(f);
    }
    virtualLabel_->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(mainTab_, 1);
    left->addWidget(machPanel_);
    // The fixed height of the message panel and the fixed width of the right column leave the rest
    // of the window to the tabs.
    machPanel_->setFixedHeight(122);
    auto* right = new QVBoxLayout;
    right->addWidget(logo_);
    right->addWidget(virtualLabel_);
    right->addWidget(sysPanel_, 1);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->setSpacing(4);
    lay->addLayout(left, 1);
    lay->addLayout(right);
    sysPanel_->setFixedWidth(196);

    runListDialog_ = new RunListFileDialog(station_, this);
    programWindow_ = new ProgramSelectionWindow(station_, this);
    preview_ = new PreviewOpener(station_, this);

    bindAutomatic();
    connect(system_, &SystemPage::linkSettingsClosed, this,
            [this] { setVirtualController(station_.Link().IsVirtual()); });
    connect(mainTab_, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(logo_, &LogoLabel::doubleClicked, this, &MainWindow::showAboutBox);
    connect(&station_, &Station::changed, this, &MainWindow::syncControls);
    // Run control reaches manual control only through these signals, to stop jogging and to
    // release the free axes.
    connect(&station_.Run(), &RunControl::jogStopRequested, &station_.Manual(), &ManualControl::JogStop);
    connect(&station_.Run(), &RunControl::releaseFreeAxesRequested, &station_.Manual(),
            &ManualControl::ClearFree);
    connect(&station_, &Station::titleChanged, this,
            [this] { setWindowTitle(ToQ(station_.Title())); });
    connect(&station_.List(), &RunListControl::runListChanged, automatic_->runList, &GridView::sync);
    connect(&station_.List(), &RunListControl::focusRunListRequested, this, &MainWindow::focusRunList);
    connect(&station_.List(), &RunListControl::scrollRunListRequested, this, [this](int row) {
        // Requested rows count from 1 and model rows from 0, so row 5 scrolls model row 4 to the
        // top.
        automatic_->runList->scrollTo(automatic_->runList->model()->index(row - 1, 0),
                                      QAbstractItemView::PositionAtTop);
    });
    connect(&station_.List(), &RunListControl::programDialogRequested, programWindow_,
            &ProgramSelectionWindow::open);
    connect(&station_.List(), &RunListControl::runListDialogRequested, this, [this](bool save) {
        runListDialog_->open(save);
        automatic_->runList->setFocus();
    });

    // Key preview: every key of the window passes the keyboard map first.
    qApp->installEventFilter(this);
    viewSync_.setInterval(250);
    connect(&viewSync_, &QTimer::timeout, this, &MainWindow::syncVisibleGrids);
    viewSync_.start();

    // The first sync shows the station's state before any change signal has arrived.
    syncControls();
    syncMessages();
}

MainWindow::~MainWindow() {
    // Removed first, so that no event reaches eventFilter while the members are being destroyed.
    qApp->removeEventFilter(this);
    // The pages show grids held by members, which go before the base class deletes the
    // children: the pages go first.
    delete mainTab_;
}

void MainWindow::setVirtualController(bool on) {
    virtualLabel_->setVisible(on);
}

void MainWindow::placeOnScreen() {
    if (auto* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        // Uses the fixed size rather than the frame. On an available area of 1920 by 1040 at the
        // origin, the centre is (959, 519), so the window goes to (559, 226).
        move(a.center().x() - kWidth / 2, a.center().y() - kHeight / 2 - 10);
    }
}

void MainWindow::showAboutBox() {
    // The message poll is paused while the modal box is open and restarted only if it was running,
    // so a poll that was already stopped stays stopped.
    const bool polling = station_.Poll().TimerMsgActive();
    station_.Poll().SetTimerMsgEnabled(false);
    AboutBox box(this);
    box.exec();
    if (polling) station_.Poll().SetTimerMsgEnabled(true);
}

// ---- Automatic tab ----

void MainWindow::bindAutomatic() {
    AutomaticPage* a = automatic_;
    GridView* rl = a->runList;
    connect(rl, &GridView::leaveCell, this, [this] { station_.List().CellLeft(); });
    connect(rl, &GridView::change, this, [this] { station_.List().Edited(); });
    connect(rl, &GridView::click, this, [this](int row, int col) {
        // Column 0 holds the row headings; clicks on row 0 are ignored.
        if (col == 0 && row >= 1) station_.List().RowHeadingClicked(row);
    });
    connect(rl, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers mods, bool* consumed) {
                // Return and Enter are left unconsumed so that the grid still handles them, while
                // Delete and Insert are consumed. The list is resynced after every key, handled or
                // not.
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    station_.List().EnterKeyDown();
                } else if (key == Qt::Key_Delete) {
                    station_.List().DeleteKey((mods & Qt::ShiftModifier) != 0);
                    *consumed = true;
                } else if (key == Qt::Key_Insert) {
                    station_.List().InsertKey();
                    *consumed = true;
                }
                automatic_->runList->sync();
            });
    connect(rl, &GridView::keyPress, this, [this](int ascii) {
        // 13 is the carriage return, the character form of the Enter handled in keyDown.
        if (ascii == 13) station_.List().EnterKeyPress();
        automatic_->runList->sync();
    });

    connect(a->btnStart, &QPushButton::clicked, this, [this] { station_.Run().Start(); });
    connect(a->btnStop, &QPushButton::clicked, this, [this] { station_.Run().Stop(); });
    connect(a->btnHold, &QPushButton::clicked, this, [this] { station_.Run().Hold(); });
    connect(a->btnCompile, &QPushButton::clicked, this, [this] { station_.Run().CompileButton(); });
    connect(a->btnPreview, &QPushButton::clicked, preview_, &PreviewOpener::Open);
    connect(a->btnClear, &QPushButton::clicked, this, [this] { station_.List().ClearButton(); });
    connect(a->btnLoad, &QPushButton::clicked, this, [this] {
        runListDialog_->open(false);
        automatic_->runList->setFocus();
    });
    connect(a->btnSave, &QPushButton::clicked, this, [this] {
        runListDialog_->open(true);
        automatic_->runList->setFocus();
    });
    connect(a->parkX, &QCheckBox::clicked, this, [this](bool on) { station_.Run().SetParkX(on); });
    connect(a->parkY, &QCheckBox::clicked, this, [this](bool on) { station_.Run().SetParkY(on); });
    connect(a->runOnce, &QCheckBox::clicked, this, [this](bool on) { station_.Run().SetRunOnce(on); });
    connect(a->compileFrame, &CompileStatusFrame::hidden, this, [this] { station_.PumpEvents(); });
}

void MainWindow::syncControls() {
    AutomaticPage* a = automatic_;
    a->btnStart->setEnabled(station_.Run().StartEnabled());
    a->btnStop->setEnabled(station_.Run().StopEnabled());
    a->btnLoad->setEnabled(station_.Run().LoadClearEnabled());
    a->btnClear->setEnabled(station_.Run().LoadClearEnabled());
    a->btnCompile->setEnabled(station_.Run().CompileEnabled());
    // Blocks the boxes' signals while they take the station's values, so no handler sees these
    // changes made by the code.
    const QSignalBlocker bx(a->parkX), by(a->parkY), bo(a->runOnce);
    a->parkX->setChecked(station_.Run().ParkX());
    a->parkY->setChecked(station_.Run().ParkY());
    a->runOnce->setChecked(station_.Run().RunOnce());
    a->lstName->setText(ToQ(station_.List().LstName()));
    a->runList->sync();
    a->progress->Show(station_.Streaming().Progress());
}

void MainWindow::syncMessages() {
    sysPanel_->sync();
    machPanel_->sync();
}

void MainWindow::syncVisibleGrids() {
    syncMessages();
    // Only the visible grids resync, so grids on hidden tabs cost nothing on each tick.
    for (GridView* v : findChildren<GridView*>()) {
        if (v->isVisible()) v->sync();
    }
}

// ---- Tabs and keys ----

void MainWindow::tabChanged(int index) {
    // The station learns of the tab first, and the focus and page hooks follow. tabLeft runs for
    // every tab other than System, including a move from one non-System tab to another.
    station_.TabChanged(static_cast<MainTab>(index));
    switch (static_cast<MainTab>(index)) {
    case MainTab::Automatic:
        automatic_->runList->setFocus();
        break;
    case MainTab::Manual:
        manual_->manSub->setFocus();
        break;
    case MainTab::Parameters:
        parameters_->tabShown();
        break;
    case MainTab::System:
        system_->tabShown();
        break;
    default:
        break;
    }
    if (index != int(MainTab::System)) system_->tabLeft();
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    // The tabs taking the focus on the run tab pass it on to the run list.
    if (e->type() == QEvent::FocusIn && (o == mainTab_ || o == mainTab_->tabBar()) &&
        mainTab_->currentIndex() == int(MainTab::Automatic)) {
        // A zero timer defers the move until the focus change in progress has finished; the event
        // itself goes on unfiltered.
        QTimer::singleShot(0, automatic_->runList, [this] { automatic_->runList->setFocus(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    // Keys for other windows, such as dialogs, and every key after closing has begun pass through
    // untouched.
    if (!w || w->window() != this || closing_) return false;
    // The application filter sees a key once for every widget it propagates to; take it
    // at the widget it was sent to.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && w != focus) return false;
    auto* k = static_cast<QKeyEvent*>(e);

    // Adds the window's page and focus state to the station's own context, so the keyboard map can
    // choose by page.
    KeyContext ctx = station_.BaseKeyContext();
    ctx.manualAxesPage = manual_->manSub->currentIndex() == ManualPage::Axis;
    ctx.xyzPage = manual_->xyzTab->currentIndex();
    ctx.commandLineFocus = commandLine_->SCmdFocus;
    ctx.machineOffsetsPage = parameters_->page() == ParametersPage::MachineOffsets;
    if (e->type() == QEvent::KeyRelease) {
        // Releases between auto-repeats are ignored, so a held key sends only its final release to
        // the station.
        if (k->isAutoRepeat()) return false;
        return station_.KeyUp(k->key(), k->modifiers(), ctx).consumed;
    }
    // Taken before KeyDown, because carrying out FocusRunList moves the focus.
    const bool wasInRunList = runListHasFocus();
    const KeyResult r = station_.KeyDown(k->key(), k->modifiers(), ctx);
    carryOut(r);
    // The window and the manual page act on the same result; the window's switch ignores the
    // actions that belong to the manual page.
    manual_->carryOut(r, k->key(), k->modifiers());
    syncControls();
    // Shift moves the focus to the run list; the capital typed with it belongs there too.
    if (r.Has(KeyAction::FocusRunList) && !wasInRunList && !r.consumed && !k->text().isEmpty() &&
        k->text().at(0).isPrint()) {
        // A copy goes to the run list and the original is consumed, so the typed character lands
        // in the list only once.
        QKeyEvent typed(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                        k->count());
        QApplication::sendEvent(automatic_->runList, &typed);
        return true;
    }
    // A consumed key stops here; any other key goes on to its widget.
    return r.consumed;
}

bool MainWindow::runListHasFocus() const {
    QWidget* f = QApplication::focusWidget();
    GridView* list = automatic_->runList;
    // Also true for an open cell editor, since it is a descendant of the grid.
    return f && (f == list || list->isAncestorOf(f));
}

void MainWindow::focusRunList() {
    // Inside the list already (an open cell editor among it) the focus stays: moving it would
    // close the editor and lose the key being typed.
    if (!runListHasFocus()) automatic_->runList->setFocus();
}

void MainWindow::carryOut(const KeyResult& r) {
    for (KeyAction a : r.actions) {
        switch (a) {
        case KeyAction::FocusRunList:
            focusRunList();
            break;
        case KeyAction::PrevTab:
        case KeyAction::NextTab:
            // Previous and next both go to the tab the station chose in r.tab.
            mainTab_->setCurrentIndex(static_cast<int>(r.tab));
            break;
        case KeyAction::LoadRunListDialog:
        case KeyAction::SaveRunListDialog:
            // One dialog serves both actions; the action decides between save and load.
            runListDialog_->open(a == KeyAction::SaveRunListDialog);
            automatic_->runList->setFocus();
            break;
        case KeyAction::Preview:
            preview_->Open();
            break;
        case KeyAction::OutputToggleMode:
            digIo_->SetMode(OutputMode::Toggle);
            break;
        case KeyAction::OutputMomentaryMode:
            digIo_->SetMode(OutputMode::Momentary);
            break;
        case KeyAction::PrevParamPage:
            parameters_->stepPage(-1);
            break;
        case KeyAction::NextParamPage:
            parameters_->stepPage(+1);
            break;
        case KeyAction::PrevMofsPage:
            parameters_->stepOffsetsPage(-1);
            break;
        case KeyAction::NextMofsPage:
            parameters_->stepOffsetsPage(+1);
            break;
        case KeyAction::PrevSystemPage:
            system_->stepPage(-1);
            break;
        case KeyAction::NextSystemPage:
            system_->stepPage(+1);
            break;
        default:
            break; // the station's own actions, and the manual control's (its widgets)
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Set first, so the event filter lets keys pass during the shutdown steps below.
    closing_ = true;
    runListDialog_->hide();
    saveOnClose();
    station_.Unload();
    // Accepted in every case; nothing here refuses the close.
    e->accept();
}

} // namespace kvn
