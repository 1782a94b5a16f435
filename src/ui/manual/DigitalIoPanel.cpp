#include "ui/manual/DigitalIoPanel.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "manual/CommandLine.h"
#include "manual/DigIo.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// The lamps keep their colour under the cursor; the active cell gets a frame instead.
class LampDelegate : public QStyledItemDelegate {
  public:
    LampDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (index != view_->currentIndex()) return;
        p->save();
        p->setPen(QPen(QColor(255, 255, 0), 2));
        p->drawRect(option.rect.adjusted(1, 1, -1, -1));
        p->restore();
    }

  private:
    QAbstractItemView* view_;
};

QRadioButton* ModeButton(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

DigitalIoPanel::DigitalIoPanel(DigIo& io, CommandLine& cmd, QTabWidget* manSub, QWidget* parent)
    : QWidget(parent), io_(io), cmd_(cmd), manSub_(manSub) {
    // Shift + click on the page control's lower part hides or shows the command line (the
    // presses that no control takes end up there), and the page control taking the focus
    // passes it on to the grid while this page shows.
    manSub_->installEventFilter(this);
    manSub_->tabBar()->installEventFilter(this); // its focus proxy
    grid_ = new GridView(io.DigIO(), this);
    grid_->setObjectName(QStringLiteral("DigIO"));
    // The active cell is framed, not painted over: its colour is the bit.
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->setItemDelegate(new LampDelegate(grid_));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // All 96 lamps at once: the rows and columns share the page, no scrolling.
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid_->verticalHeader()->setMinimumSectionSize(12);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont small = grid_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    grid_->setFont(small);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->installEventFilter(this);

    auto* modes = new QGroupBox(QStringLiteral("Outputs"), this);
    toggle_ = ModeButton("Toggle", "OptToggle", modes);
    momentary_ = ModeButton("Momentary", "OptMomentary", modes);
    pulse_ = ModeButton("Pulse", "OptPulse", modes);
    auto* group = new QButtonGroup(this);
    auto* ml = new QVBoxLayout(modes);
    for (QRadioButton* b : {toggle_, momentary_, pulse_}) {
        group->addButton(b);
        ml->addWidget(b);
    }
    ioNum_ = new QLabel(modes);
    ioNum_->setObjectName(QStringLiteral("IONum"));
    ml->addSpacing(8);
    ml->addWidget(ioNum_);
    ml->addStretch(1);
    modes->setMaximumWidth(118);

    sCmd_ = new QLineEdit(this);
    sCmd_->setObjectName(QStringLiteral("SCmd"));
    sCmd_->installEventFilter(this);
    rspDisplay_ = new QLabel(this);
    rspDisplay_->setObjectName(QStringLiteral("RspDisplay"));
    rspDisplay_->setTextFormat(Qt::PlainText);
    rspDisplay_->setFrameShape(QFrame::Panel);
    rspDisplay_->setFrameShadow(QFrame::Sunken);

    auto* top = new QHBoxLayout;
    top->addWidget(grid_, 1);
    top->addWidget(modes);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addLayout(top, 1);
    lay->addWidget(sCmd_);
    lay->addWidget(rspDisplay_);

    connect(grid_, &GridView::gotFocus, this, [this] { io_.GridGotFocus(isVisible()); });
    connect(grid_, &GridView::lostFocus, this, [this] { io_.GridLostFocus(); });
    connect(grid_, &GridView::leaveCell, this,
            [this](int, int, int row, int col) { io_.ActiveCellChanged(row, col); });
    connect(grid_, &GridView::dblClick, this, [this](int, int) { io_.DblClick(); });
    const std::pair<QRadioButton*, OutputMode> modeOf[] = {{toggle_, OutputMode::Toggle},
                                                           {momentary_, OutputMode::Momentary},
                                                           {pulse_, OutputMode::Pulse}};
    for (auto [button, mode] : modeOf)
        connect(button, &QRadioButton::clicked, this, [this, mode = mode] {
            io_.SetMode(mode);
            grid_->setFocus();
        });
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(kRepeatGapMs);
    connect(&releaseTimer_, &QTimer::timeout, this, [this] { io_.KeyUp(releasedKey_); });
    connect(sCmd_, &QLineEdit::returnPressed, this, &DigitalIoPanel::sendCommand);
    connect(&io_, &DigIo::changed, this, &DigitalIoPanel::showState);
    showState();
}

void DigitalIoPanel::focusGrid() {
    grid_->setFocus();
}

void DigitalIoPanel::sendCommand() {
    cmd_.SetText(FromQ(sCmd_->text()));
    cmd_.Enter();
    rspDisplay_->setText(ToQ(cmd_.Reply()));
}

void DigitalIoPanel::manSubMouseDown(Qt::KeyboardModifiers mods, int y) {
    // The layout's unit is 1/1440 inch.
    const int twips = y * 1440 / std::max(1, logicalDpiY());
    if (!cmd_.MouseDownOnManSub(mods, twips)) return;
    sCmd_->setVisible(cmd_.Visible());
    rspDisplay_->setVisible(cmd_.Visible());
}

void DigitalIoPanel::showState() {
    // Repaint only: a whole view sync would move the cursor back while the operator moves it
    // (the active cell changes after the cell-change handlers ran). A new column count resets
    // the model, and the cursor is placed again.
    const int cols = grid_->gridModel().columnCount();
    grid_->gridModel().sync();
    if (cols != grid_->gridModel().columnCount()) grid_->sync();
    ioNum_->setText(ToQ(io_.CellCaption()));
    QRadioButton* selected = io_.Mode() == OutputMode::Toggle      ? toggle_
                             : io_.Mode() == OutputMode::Momentary ? momentary_
                                                                   : pulse_;
    if (!selected->isChecked()) selected->setChecked(true);
}

void DigitalIoPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return; // the window came back, not the page
    // The Manual tab shown on this page, or this page chosen: the refresh runs and the grid
    // takes the focus once the window has placed it (the tab change focuses the page control).
    io_.SetTimerDigIOEnabled(true);
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) focusGrid();
    });
}

void DigitalIoPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    io_.SetTimerDigIOEnabled(false);
}

bool DigitalIoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // A press that follows its own release at once is the keyboard's repeat; another
            // key's release still waiting is over.
            if (releaseTimer_.isActive()) {
                releaseTimer_.stop();
                if (releasedKey_ != k->key()) io_.KeyUp(releasedKey_);
            }
            io_.KeyDown(k->key());
            // Enter and Space are the grid's invert keys, and letters are the window's mode
            // keys: none of them may open a cell or jump to a cell by its name. The arrow
            // keys move the active cell.
            const QString text = k->text();
            return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter ||
                   k->key() == Qt::Key_Space || (!text.isEmpty() && text.at(0).isPrint());
        }
        if (event->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(event);
            // X11 repeats a held key as release and press pairs, not always marked as
            // repeats; a release counts once no press of the same key follows it at once.
            if (!k->isAutoRepeat()) {
                if (releaseTimer_.isActive() && releasedKey_ != k->key()) io_.KeyUp(releasedKey_);
                releasedKey_ = k->key();
                releaseTimer_.start();
            }
        }
    } else if (watched == sCmd_) {
        if (event->type() == QEvent::FocusIn) cmd_.Focused = true;
        if (event->type() == QEvent::FocusOut) cmd_.Focused = false;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            grid_->setFocus();
            return true;
        }
    } else if ((watched == manSub_ || watched == manSub_->tabBar())) {
        if (event->type() == QEvent::MouseButtonPress && watched == manSub_) {
            auto* m = static_cast<QMouseEvent*>(event);
            manSubMouseDown(m->modifiers(), static_cast<int>(m->position().y()));
        } else if (event->type() == QEvent::FocusIn && isVisible()) {
            QTimer::singleShot(0, this, [this] {
                if (isVisible()) focusGrid();
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kvn
