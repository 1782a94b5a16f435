#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controller/ControllerLink.h"
#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "manual/ManualControl.h"
#include "setup/SetupPages.h"
#include "station/PollPause.h"
#include "station/Station.h"
#include "station/StationSetupHost.h"
#include "ui/controller/MessagePanels.h"
#include "ui/history/HistoryPage.h"
#include "ui/manual/ManualPage.h"
#include "ui/runlist/AutomaticPage.h"
#include "ui/setup/ParametersPage.h"
#include "ui/setup/SystemPage.h"
#include "ui/shell/AboutBox.h"
#include "ui/shell/Logo.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// The window's fixed client size at 96 dots per inch; Qt scales it on denser screens.
constexpr int kWidth = 800;
constexpr int kHeight = 567;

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

    buildTabs();

    sysPanel_ = new SystemMessagesPanel(station_.Poll(), this);
    machPanel_ = new MachineMessagesPanel(station_.Poll(), this);
    logo_ = new LogoLabel(this);
    logo_->setObjectName(QStringLiteral("Logo"));
    logo_->setPixmap(LogoPixmap(QSize(186, 54)));
    logo_->setAlignment(Qt::AlignCenter);
    buildVirtualLabel();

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

    connect(system_, &SystemPage::linkSettingsClosed, this,
            [this] { setVirtualController(station_.Link().IsVirtual()); });
    connect(mainTab_, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(logo_, &LogoLabel::doubleClicked, this, &MainWindow::showAboutBox);
    connect(&station_.Run(), &RunControl::jogStopRequested, &station_.Manual(),
            &ManualControl::JogStop);
    connect(&station_.Run(), &RunControl::releaseFreeAxesRequested, &station_.Manual(),
            &ManualControl::ClearFree);
    connect(&station_, &Station::titleChanged, this,
            [this] { setWindowTitle(ToQ(station_.Title())); });

    // Key preview: every key of the window passes the keyboard map first.
    qApp->installEventFilter(this);
    viewSync_.setInterval(250);
    connect(&viewSync_, &QTimer::timeout, this, &MainWindow::syncVisibleGrids);
    viewSync_.start();

    syncMessages();
}

// The four tabs with their pages; the job history is the System tab's last page.
void MainWindow::buildTabs() {
    mainTab_ = new QTabWidget(this);
    mainTab_->setObjectName(QStringLiteral("MainTab"));
    automatic_ = new AutomaticPage(station_);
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
    system_->addPage(new HistoryPage(station_.Streaming().History()), QStringLiteral("History"));
}

// Shown while the link is the in-process virtual controller.
void MainWindow::buildVirtualLabel() {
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
}

MainWindow::~MainWindow() {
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
        move(a.center().x() - kWidth / 2, a.center().y() - kHeight / 2 - 10);
    }
}

void MainWindow::showAboutBox() {
    PollPause pause(station_);
    AboutBox box(this);
    box.exec();
}

void MainWindow::syncMessages() {
    sysPanel_->sync();
    machPanel_->sync();
}

void MainWindow::syncVisibleGrids() {
    for (GridView* v : findChildren<GridView*>()) {
        if (v->isVisible()) v->sync();
    }
}

// ---- Tabs and keys ----

void MainWindow::tabChanged(int index) {
    station_.TabChanged(static_cast<MainTab>(index));
    switch (static_cast<MainTab>(index)) {
    case MainTab::Automatic:
        automatic_->focusRunList();
        break;
    case MainTab::Manual:
        manual_->tabEntered();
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
        QTimer::singleShot(0, automatic_, [this] { automatic_->focusRunList(); });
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
    ctx.commandLineFocus = commandLine_->Focused;
    ctx.machineOffsetsPage = parameters_->page() == ParametersPage::MachineOffsets;
    const int key = k->key();
    const bool arrow =
        key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const bool onAxisPage = ctx.tab == MainTab::Manual && ctx.manualAxesPage;
    // Ctrl with an arrow is the jog key wherever the focus is on the Axis page: no tab strip
    // or box may turn a page or move a cursor with it.
    const Qt::KeyboardModifiers held = k->modifiers() & ~Qt::KeypadModifier;
    const bool jogChord = onAxisPage && arrow && (held & Qt::ControlModifier) &&
                          !(held & (Qt::ShiftModifier | Qt::AltModifier));
    if (e->type() == QEvent::KeyRelease) {
        if (k->isAutoRepeat()) return jogChord;
        if (onAxisPage && arrow) {
            // The manual control waits a moment: a press of the same key at once is the
            // keyboard's repeat, not the operator letting go.
            ManualControl& m = station_.Manual();
            if (ctx.startEnabled || m.Jog().JogHeld() || m.ReleasePending())
                m.ArrowKeyReleased(key);
            return jogChord;
        }
        return station_.KeyUp(key, k->modifiers(), ctx).consumed;
    }
    const bool wasInRunList = automatic_->runListHasFocus();
    const KeyResult r = station_.KeyDown(key, k->modifiers(), ctx);
    carryOut(r);
    automatic_->carryOut(r);
    manual_->carryOut(r, key, k->modifiers());
    automatic_->sync();
    if (jogChord) return true;
    // Shift moves the focus to the run list; the capital typed with it belongs there too.
    if (r.Has(KeyAction::FocusRunList) && !wasInRunList && !r.consumed && !k->text().isEmpty() &&
        k->text().at(0).isPrint()) {
        automatic_->typeIntoRunList(*k);
        return true;
    }
    return r.consumed;
}

void MainWindow::carryOut(const KeyResult& r) {
    for (KeyAction a : r.actions) {
        switch (a) {
        case KeyAction::PrevTab:
        case KeyAction::NextTab:
            mainTab_->setCurrentIndex(static_cast<int>(r.tab));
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
            break; // the station's own actions and the pages' (their widgets)
        }
    }
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Closing stops a run: the operator says so first.
    if (!closing_ && !station_.MayClose()) {
        e->ignore();
        return;
    }
    closing_ = true;
    automatic_->windowClosing();
    saveOnClose();
    station_.Unload();
    e->accept();
}

} // namespace kvn
