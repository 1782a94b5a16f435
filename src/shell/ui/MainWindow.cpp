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
#include "controller/ui/CommSetupDialog.h"
#include "controller/ui/MessagePanels.h"
#include "runlist/ui/AutomaticPage.h"
#include "runlist/ui/RunListFileDialog.h"
#include "setup/SetupPages.h"
#include "station/StationSetupHost.h"
#include "setup/ui/ParametersPage.h"
#include "setup/ui/PathBrowseDialog.h"
#include "setup/ui/SystemPage.h"
#include "shell/ui/AboutBox.h"
#include "shell/ui/CompileStatusFrame.h"
#include "widgets/GridView.h"
#include "widgets/Latin1.h"
#include "shell/ui/Logo.h"
#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "manual/ui/ManualPage.h"
#include "station/Station.h"

namespace kvn {

namespace {

// The window's fixed client size at 96 dots per inch; Qt scales it on denser screens.
constexpr int kWidth = 800;
constexpr int kHeight = 567;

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
    setFixedSize(kWidth, kHeight);

    mainTab_ = new QTabWidget(this);
    mainTab_->setObjectName(QStringLiteral("MainTab"));
    automatic_ = new AutomaticPage(station_.RunList(), station_.Log());
    digIo_->SetFunctionDir([this] { return station_.FunPath(); });
    digIo_->SetPumpHook([this] { station_.PumpEvents(); });
    manual_ = new ManualPage(*digIo_, *commandLine_);
    parameters_ = new ParametersPage({setup_->ToolPars(), setup_->MacOfs(), setup_->XYCorr(),
                                      station_.MacLims(), setup_->ServoPars()});
    system_ = new SystemPage(setup_->PMTerm(), setup_->PMacCmds());
    mainTab_->addTab(automatic_, QStringLiteral("Automatic"));
    mainTab_->addTab(manual_, QStringLiteral("Manual"));
    mainTab_->addTab(parameters_, QStringLiteral("Parameters"));
    mainTab_->addTab(system_, QStringLiteral("System"));

    sysPanel_ = new SystemMessagesPanel(station_.Poll().MsgSys(), this);
    machPanel_ = new MachineMessagesPanel(station_.Poll().Msgs(), this);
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
    pathDialog_ = new PathBrowseDialog([this](bool open) { station_.SetDialogOpen(open); }, this);
    commDialog_ = new CommSetupDialog(station_.Link(), this);
    programWindow_ = new ProgramSelectionWindow(station_, this);

    bindAutomatic();
    bindParameters();
    bindSystem();
    connect(mainTab_, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(logo_, &LogoLabel::doubleClicked, this, &MainWindow::showAboutBox);
    connect(&station_, &Station::changed, this, &MainWindow::syncControls);
    connect(&station_, &Station::messagesChanged, this, &MainWindow::syncMessages);
    connect(&station_, &Station::titleChanged, this,
            [this] { setWindowTitle(ToQ(station_.Title())); });
    connect(&station_, &Station::runListChanged, automatic_->runList, &GridView::sync);
    connect(&station_, &Station::focusRunListRequested, this, &MainWindow::focusRunList);
    connect(&station_, &Station::scrollRunListRequested, this, [this](int row) {
        automatic_->runList->scrollTo(automatic_->runList->model()->index(row - 1, 0),
                                      QAbstractItemView::PositionAtTop);
    });
    connect(&station_, &Station::programDialogRequested, programWindow_,
            &ProgramSelectionWindow::open);
    connect(&station_, &Station::runListDialogRequested, this, [this](bool save) {
        runListDialog_->open(save);
        automatic_->runList->setFocus();
    });
    station_.Log().SetChangedHook([this] { automatic_->compileFrame->sync(); });

    // Key preview: every key of the window passes the keyboard map first.
    qApp->installEventFilter(this);
    viewSync_.setInterval(250);
    connect(&viewSync_, &QTimer::timeout, this, &MainWindow::syncVisibleGrids);
    viewSync_.start();

    syncControls();
    syncMessages();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    station_.Log().SetChangedHook({});
    disconnect(parmsFocus_); // the pages go before the base class would drop it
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
        move(a.center().x() - kWidth / 2, a.center().y() - kHeight / 2 - 10);
    }
}

void MainWindow::showAboutBox() {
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
    connect(rl, &GridView::leaveCell, this, [this] { station_.CellLeft(); });
    connect(rl, &GridView::change, this, [this] { station_.RunListEdited(); });
    connect(rl, &GridView::click, this, [this](int row, int col) {
        if (col == 0 && row >= 1) station_.RowHeadingClicked(row);
    });
    connect(rl, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers mods, bool* consumed) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                    station_.EnterKeyDown();
                } else if (key == Qt::Key_Delete) {
                    station_.DeleteKey((mods & Qt::ShiftModifier) != 0);
                    *consumed = true;
                } else if (key == Qt::Key_Insert) {
                    station_.InsertKey();
                    *consumed = true;
                }
                automatic_->runList->sync();
            });
    connect(rl, &GridView::keyPress, this, [this](int ascii) {
        if (ascii == 13) station_.EnterKeyPress();
        automatic_->runList->sync();
    });

    connect(a->btnStart, &QPushButton::clicked, this, [this] { station_.Start(); });
    connect(a->btnStop, &QPushButton::clicked, this, [this] { station_.Stop(); });
    connect(a->btnHold, &QPushButton::clicked, this, [this] { station_.Hold(); });
    connect(a->btnCompile, &QPushButton::clicked, this, [this] { station_.CompileButton(); });
    connect(a->btnClear, &QPushButton::clicked, this, [this] { station_.ClearButton(); });
    connect(a->btnLoad, &QPushButton::clicked, this, [this] {
        runListDialog_->open(false);
        automatic_->runList->setFocus();
    });
    connect(a->btnSave, &QPushButton::clicked, this, [this] {
        runListDialog_->open(true);
        automatic_->runList->setFocus();
    });
    connect(a->parkX, &QCheckBox::clicked, this, [this](bool on) { station_.SetParkX(on); });
    connect(a->parkY, &QCheckBox::clicked, this, [this](bool on) { station_.SetParkY(on); });
    connect(a->runOnce, &QCheckBox::clicked, this, [this](bool on) { station_.SetRunOnce(on); });
    connect(a->compileFrame, &CompileStatusFrame::hideRequested, this, [this] {
        station_.Log().Hide();
        automatic_->compileFrame->sync();
        station_.PumpEvents();
    });
}

void MainWindow::syncControls() {
    AutomaticPage* a = automatic_;
    a->btnStart->setEnabled(station_.StartEnabled());
    a->btnStop->setEnabled(station_.StopEnabled());
    a->btnLoad->setEnabled(station_.LoadClearEnabled());
    a->btnClear->setEnabled(station_.LoadClearEnabled());
    a->btnCompile->setEnabled(station_.CompileEnabled());
    const QSignalBlocker bx(a->parkX), by(a->parkY), bo(a->runOnce);
    a->parkX->setChecked(station_.ParkX());
    a->parkY->setChecked(station_.ParkY());
    a->runOnce->setChecked(station_.RunOnce());
    a->lstName->setText(ToQ(station_.LstName()));
    a->runList->sync();
}

void MainWindow::syncMessages() {
    sysPanel_->msgSys->sync();
    machPanel_->msgs->sync();
    machPanel_->setOffline(!station_.Poll().MsgsVisible());
}

void MainWindow::syncVisibleGrids() {
    syncMessages();
    for (GridView* v : findChildren<GridView*>()) {
        if (v->isVisible()) v->sync();
    }
}

// ---- Tabs and keys ----

void MainWindow::tabChanged(int index) {
    station_.TabChanged(static_cast<MainTab>(index));
    switch (static_cast<MainTab>(index)) {
    case MainTab::Automatic:
        automatic_->runList->setFocus();
        break;
    case MainTab::Manual:
        manual_->manSub->setFocus();
        break;
    case MainTab::Parameters:
        setup_->ParametersTabShown();
        break;
    case MainTab::System: {
        // As if the page were selected again: its control takes the focus.
        const int page = system_->system->currentIndex();
        setup_->SystemPageSelected(static_cast<SetupPages::SystemSubPage>(page));
        if (page == SystemPage::Terminal) system_->pmTerm->setFocus();
        if (page == SystemPage::FunctionEditor) system_->pmacEd->setFocus();
        break;
    }
    default:
        break;
    }
    if (index != int(MainTab::System)) setup_->SystemLostFocus();
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
    // The tabs taking the focus on the run tab pass it on to the run list.
    if (e->type() == QEvent::FocusIn && (o == mainTab_ || o == mainTab_->tabBar()) &&
        mainTab_->currentIndex() == int(MainTab::Automatic)) {
        QTimer::singleShot(0, automatic_->runList, [this] { automatic_->runList->setFocus(); });
        return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this || closing_) return false;
    // The application filter sees a key once for every widget it propagates to; take it
    // at the widget it was sent to.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && w != focus) return false;
    auto* k = static_cast<QKeyEvent*>(e);

    KeyContext ctx = station_.BaseKeyContext();
    ctx.manualAxesPage = manual_->manSub->currentIndex() == ManualPage::Axis;
    ctx.xyzPage = manual_->xyzTab->currentIndex();
    ctx.commandLineFocus = commandLine_->SCmdFocus;
    ctx.machineOffsetsPage = parameters_->parms->currentIndex() == ParametersPage::MachineOffsets;
    if (e->type() == QEvent::KeyRelease) {
        if (k->isAutoRepeat()) return false;
        return station_.KeyUp(k->key(), k->modifiers(), ctx).consumed;
    }
    const bool wasInRunList = runListHasFocus();
    const KeyResult r = station_.KeyDown(k->key(), k->modifiers(), ctx);
    carryOut(r);
    syncControls();
    // Shift moves the focus to the run list; the capital typed with it belongs there too.
    if (r.Has(KeyAction::FocusRunList) && !wasInRunList && !r.consumed && !k->text().isEmpty() &&
        k->text().at(0).isPrint()) {
        QKeyEvent typed(QEvent::KeyPress, k->key(), k->modifiers(), k->text(), k->isAutoRepeat(),
                        k->count());
        QApplication::sendEvent(automatic_->runList, &typed);
        return true;
    }
    return r.consumed;
}

bool MainWindow::runListHasFocus() const {
    QWidget* f = QApplication::focusWidget();
    GridView* list = automatic_->runList;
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
            mainTab_->setCurrentIndex(static_cast<int>(r.tab));
            break;
        case KeyAction::LoadRunListDialog:
        case KeyAction::SaveRunListDialog:
            runListDialog_->open(a == KeyAction::SaveRunListDialog);
            automatic_->runList->setFocus();
            break;
        case KeyAction::PrevManualPage:
            Step(manual_->manSub, -1);
            break;
        case KeyAction::NextManualPage:
            Step(manual_->manSub, +1);
            break;
        case KeyAction::OutputToggleMode:
            digIo_->SetMode(OutputMode::Toggle);
            break;
        case KeyAction::OutputMomentaryMode:
            digIo_->SetMode(OutputMode::Momentary);
            break;
        case KeyAction::PrevXyzPage:
            Step(manual_->xyzTab, -1);
            break;
        case KeyAction::NextXyzPage:
            Step(manual_->xyzTab, +1);
            break;
        case KeyAction::PrevParamPage:
            Step(parameters_->parms, -1);
            break;
        case KeyAction::NextParamPage:
            Step(parameters_->parms, +1);
            break;
        case KeyAction::PrevMofsPage:
            Step(parameters_->mofs, -1);
            break;
        case KeyAction::NextMofsPage:
            Step(parameters_->mofs, +1);
            break;
        case KeyAction::PrevSystemPage:
            Step(system_->system, -1);
            break;
        case KeyAction::NextSystemPage:
            Step(system_->system, +1);
            break;
        default:
            break; // the station's own actions, and the manual control's (its widgets)
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    closing_ = true;
    runListDialog_->hide();
    saveOnClose();
    station_.Unload();
    e->accept();
}

} // namespace kvn
