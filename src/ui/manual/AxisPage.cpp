/*
 * Builds the manual axis page: tabs for jogging X and Y, for Z, for a Dynamic XY picture and for
 * open-loop free axes, and a fixed column with the position display, SetPoint and Stop. Every user
 * action is forwarded to ManualControl or to one of its parts (Jog, Free, DynXY, Display).
 * ManualControl's change signals drive the sync methods, which copy its state back into the
 * widgets. Widgets are kept in arrays indexed by axis (0 X, 1 Y, 2 Z) and, for line edits, by box,
 * so that a signal carrying those indices finds its widget. While syncSliders runs, syncing_ stops
 * slider moves from being sent back as drags.
 */
#include "ui/manual/AxisPage.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "manual/ManualControl.h"
#include "manual/ManualHost.h"
#include "ui/manual/DynXYView.h"
#include "ui/manual/UpDownControl.h"
#include "ui/widgets/Colours.h"
#include "ui/widgets/Latin1.h"
#include "util/NumberInput.h"
#include "util/Numbers.h"

namespace kvn {
namespace {

// The axis letter is appended to the stem, so the three widgets of one kind get distinct object
// names.
QString Name(const char* stem, int axis) {
    return QString::fromLatin1(stem) + QChar(QLatin1Char(LetterOf(axis)));
}

// A box whose text is no number is shown marked, with the reason as its tip: nothing it
// holds goes to the controller.
void Mark(QLineEdit* e, bool holdsNumber) {
    // The tip is refreshed on every call. A box that holds a number gets no tip, and a missing
    // reason gives an empty one.
    e->setToolTip(holdsNumber ? QString()
                              : ToQ(NotANumber(FromQ(e->text())).value_or(std::string())));
    // The "refused" property records the current marking, and an unset property reads as false.
    // The style sheet is touched only when the marking flips, for example when refused is false
    // and the box holds a number.
    if (e->property("refused").toBool() != holdsNumber) return;
    e->setProperty("refused", !holdsNumber);
    e->setStyleSheet(holdsNumber ? QString()
                                 : QStringLiteral("QLineEdit { background: #ffb0b0; }"));
}

} // namespace

AxisPage::AxisPage(ManualControl& control, QWidget* parent) : QWidget(parent), control_(control) {
    // Tabs are added in this order, so the indices XyzPageChanged receives are 0 for "X Y", 1 for
    // "Z ", 2 for "Dynamic XY" and 3 for "Open Loop".
    xyzTab_ = new QTabWidget(this);
    xyzTab_->setObjectName(QStringLiteral("XYZTab"));
    xyzTab_->addTab(buildAxisControls(0), QStringLiteral("X Y"));
    xyzTab_->addTab(buildAxisControls(2), QStringLiteral("Z "));
    xyzTab_->addTab(buildDynXYPage(), QStringLiteral("Dynamic XY"));
    xyzTab_->addTab(buildOpenLoopPage(), QStringLiteral("Open Loop"));

    auto* setPoint = new QPushButton(QStringLiteral("SetPoint (f2)"), this);
    setPoint->setObjectName(QStringLiteral("SetPoint"));
    stop_ = new QPushButton(QStringLiteral("Stop (space bar)"), this);
    stop_->setObjectName(QStringLiteral("ManStop"));
    stop_->setMinimumHeight(44);
    QFont sf = stop_->font();
    sf.setBold(true);
    stop_->setFont(sf);

    // The right column has a fixed width of 160 and no parent. Adding it to the layout below makes
    // it a child of the page.
    auto* rightBox = new QWidget;
    rightBox->setFixedWidth(160);
    auto* right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(buildDisplay());
    right->addStretch(1);
    right->addWidget(setPoint);
    right->addWidget(stop_);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(xyzTab_, 1);
    lay->addWidget(rightBox);

    connect(setPoint, &QPushButton::clicked, &control_, &ManualControl::SetPoint);
    connect(stop_, &QPushButton::clicked, &control_, &ManualControl::JogStop);
    // xyzPage_ keeps the index being left, so ManualControl hears both the old tab and the new
    // one.
    connect(xyzTab_, &QTabWidget::currentChanged, this, [this](int to) {
        const int from = xyzPage_;
        xyzPage_ = to;
        control_.XyzPageChanged(from, to);
    });
    connect(&control_, &ManualControl::boxChanged, this, &AxisPage::syncBox);
    connect(&control_, &ManualControl::boxRefused, this, [this](int axis, int box) {
        // The press that was refused will see no release: its control lets go now.
        for (UpDownControl* ud : findChildren<UpDownControl*>())
            ud->cancelHold();
        // The signal's axis and box index boxes_ directly. syncBox then restores the control's
        // text and marking. Focusing and selecting the box lets the user type over the refused
        // value.
        QLineEdit* e = boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
        syncBox(axis, box);
        if (e && e->isVisible()) {
            e->setFocus();
            e->selectAll();
        }
    });
    connect(&control_, &ManualControl::slidersChanged, this, &AxisPage::syncSliders);
    // Focus moves to Stop only while the page is visible, so a hidden page never takes the
    // keyboard.
    connect(&control_, &ManualControl::focusStopRequested, this, [this] {
        if (isVisible()) stop_->setFocus();
    });
    connect(&control_, &ManualControl::targetChanged, this, [this] {
        dynX_->setText(ToQ(control_.DynXY().DynX()));
        dynY_->setText(ToQ(control_.DynXY().DynY()));
    });
    connect(&control_, &ManualControl::freeChanged, this, &AxisPage::syncFree);
    connect(&control_, &ManualControl::displayChanged, this, &AxisPage::syncDisplay);
    // All the widgets the sync methods touch exist by now, so the first sync can show the
    // control's state in every one of them.
    sync();
}

// ---- "X Y" and "Z " ----

QWidget* AxisPage::buildAxisControls(int first) {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    // Each up-down control reports its press with the half that was hit, and later its release,
    // for its own axis.
    auto upDown = [this](int axis, Qt::Orientation o) {
        auto* ud = new UpDownControl(o);
        ud->setObjectName(Name("UpDown", axis));
        connect(ud, &UpDownControl::pressed, this,
                [this, axis](bool firstHalf) { control_.Jog().UpDownPressed(axis, firstHalf); });
        connect(ud, &UpDownControl::released, this,
                [this, axis] { control_.Jog().UpDownReleased(axis); });
        return ud;
    };
    // First 0 lays out X and Y side by side and first 2 lays out Z. labelFEX_ and labelFEY_ exist
    // only in the "X Y" layout, which the constructor always builds before syncDisplay can run.
    if (first == 0) {
        grid->addWidget(buildVelocityFrame(0), 0, 0);
        grid->addWidget(buildPositionFrame(0), 1, 0);
        labelFEX_ = new QLabel;
        labelFEX_->setObjectName(QStringLiteral("LabelFEX"));
        labelFEX_->setFixedSize(100, 20);
        auto* xRow = new QHBoxLayout;
        xRow->addWidget(upDown(0, Qt::Horizontal));
        xRow->addWidget(labelFEX_, 1);
        grid->addLayout(xRow, 2, 0);

        auto* yTop = new QHBoxLayout;
        yTop->addWidget(buildVelocityFrame(1), 1);
        labelFEY_ = new QLabel;
        labelFEY_->setObjectName(QStringLiteral("LabelFEY"));
        labelFEY_->setFixedSize(60, 20);
        auto* yUd = new QVBoxLayout;
        yUd->addWidget(upDown(1, Qt::Vertical), 0, Qt::AlignHCenter);
        yUd->addWidget(labelFEY_);
        yUd->addStretch(1);
        yTop->addLayout(yUd);
        grid->addLayout(yTop, 0, 1);
        // The Y position frame spans rows 1 and 2 and sits at the top, level with the X position
        // frame and the X up-down row.
        grid->addWidget(buildPositionFrame(1), 1, 1, 2, 1, Qt::AlignTop);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    } else {
        grid->addWidget(buildVelocityFrame(2), 0, 0);
        grid->addWidget(buildPositionFrame(2), 1, 0);
        // The Z up-down spans the velocity and position rows, in a column at least 120 wide.
        grid->addWidget(upDown(2, Qt::Vertical), 0, 1, 2, 1, Qt::AlignCenter);
        grid->setColumnStretch(0, 1);
        grid->setColumnMinimumWidth(1, 120);
    }
    // The empty row 3 takes all spare height, so the frames stay at the top.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* AxisPage::buildVelocityFrame(int axis) {
    auto* frame =
        new QGroupBox(QString(QChar(QLatin1Char(LetterOf(axis)))) + QStringLiteral(" Velocity"));
    // The starting text is replaced by the control's value in the constructor's sync.
    auto* box = new QLineEdit(QStringLiteral("0.00"));
    box->setObjectName(Name("MovVel", axis));
    box->setFixedWidth(56);
    const bool vertical = axis == 1;
    auto* slider = new QSlider(vertical ? Qt::Vertical : Qt::Horizontal);
    slider->setObjectName(QStringLiteral("Slider") + QChar(QLatin1Char(LetterOf(axis))) +
                          QStringLiteral("Vel"));
    // The slider never takes focus, so the keyboard stays where it was. After a drag, focus goes
    // to Stop, whose caption names the space bar.
    slider->setFocusPolicy(Qt::NoFocus);
    if (vertical) {
        // Its values run from minus the maximum (top) to -1 (bottom): up is faster.
        slider->setInvertedAppearance(true);
        slider->setFixedHeight(64);
    }
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(6, 2, 6, 2);
    lay->addWidget(box);
    lay->addWidget(slider, vertical ? 0 : 1);
    if (vertical) lay->addStretch(1);
    // syncBox reads slot b as static_cast<AxisBox>(b), so slots 0, 1 and 2 must line up with
    // Velocity, Step and Move.
    boxes_[static_cast<size_t>(axis)][0] = box;
    velSliders_[static_cast<size_t>(axis)] = slider;

    // textEdited fires only on user edits, not on setText, so syncBox writing the control's text
    // does not echo back as an edit.
    connect(box, &QLineEdit::textEdited, this, [this, axis](const QString& t) {
        control_.Jog().SetBox(axis, AxisBox::Velocity, FromQ(t));
    });
    // The filter watches the velocity box for losing focus; see eventFilter.
    box->installEventFilter(this);
    // valueChanged also fires when syncSliders sets range and value, and syncing_ drops those. The
    // true marks this as the velocity slider.
    connect(slider, &QSlider::valueChanged, this, [this, axis](int v) {
        if (!syncing_) control_.Jog().SliderDragged(axis, true, v);
    });
    connect(slider, &QSlider::sliderReleased, this, [this] { stop_->setFocus(); });
    return frame;
}

QWidget* AxisPage::buildPositionFrame(int axis) {
    // The captions of the Y and Z frames are the machine's own.
    static const char* const kCaptions[3] = {"X Position", "Y Postion", "Z Postion"};
    auto* frame = new QGroupBox(QString::fromLatin1(kCaptions[axis]));
    auto* step = new QLineEdit(QStringLiteral("0.00"));
    step->setObjectName(Name("StepDist", axis));
    auto* move = new QLineEdit(QStringLiteral("0.00"));
    move->setObjectName(Name("MovPos", axis));
    auto* plus = new QPushButton(axis == 0 ? QStringLiteral("Step +") : QStringLiteral("Step+"));
    plus->setObjectName(Name("StepP", axis));
    auto* minus = new QPushButton(QStringLiteral("Step-"));
    minus->setObjectName(Name("StepM", axis));
    auto* moveTo = new QPushButton(QStringLiteral("Move To..."));
    moveTo->setObjectName(Name("MovTo", axis));
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("Slider") + QChar(QLatin1Char(LetterOf(axis))) +
                          QStringLiteral("Pos"));
    slider->setMinimumWidth(60);
    slider->setFocusPolicy(Qt::NoFocus);
    step->setFixedWidth(56);
    move->setFixedWidth(56);
    // The frames share a narrow page: the buttons take the width there is.
    for (QPushButton* b : {plus, minus, moveTo}) {
        // The Ignored horizontal policy lets the layout shrink the buttons below their size hint,
        // but not under 44 pixels.
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(44);
    }
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(6, 2, 6, 2);
    g->setSpacing(3);
    g->addWidget(new QLabel(QStringLiteral("Step")), 0, 0);
    g->addWidget(step, 0, 1);
    g->addWidget(plus, 0, 2);
    g->addWidget(minus, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Target")), 1, 0);
    g->addWidget(move, 1, 1);
    // Move To spans the two columns under Step+ and Step-, and the slider spans all four columns.
    g->addWidget(moveTo, 1, 2, 1, 2);
    g->addWidget(slider, 2, 0, 1, 4);
    boxes_[static_cast<size_t>(axis)][1] = step;
    boxes_[static_cast<size_t>(axis)][2] = move;
    posSliders_[static_cast<size_t>(axis)] = slider;

    connect(step, &QLineEdit::textEdited, this, [this, axis](const QString& t) {
        control_.Jog().SetBox(axis, AxisBox::Step, FromQ(t));
    });
    connect(move, &QLineEdit::textEdited, this, [this, axis](const QString& t) {
        control_.Jog().SetBox(axis, AxisBox::Move, FromQ(t));
    });
    connect(plus, &QPushButton::clicked, this, [this, axis] { control_.Jog().StepPlus(axis); });
    connect(minus, &QPushButton::clicked, this, [this, axis] { control_.Jog().StepMinus(axis); });
    connect(moveTo, &QPushButton::clicked, this, [this, axis] { control_.Jog().MoveTo(axis); });
    // false marks this as the position slider, and syncing_ drops moves made by syncSliders.
    connect(slider, &QSlider::valueChanged, this, [this, axis](int v) {
        if (!syncing_) control_.Jog().SliderDragged(axis, false, v);
    });
    connect(slider, &QSlider::sliderReleased, this, [this] { stop_->setFocus(); });
    return frame;
}

bool AxisPage::eventFilter(QObject* o, QEvent* e) {
    // Leaving the velocity box of any axis is reported for that axis. The event is then passed on,
    // never consumed.
    if (e->type() == QEvent::FocusOut) {
        for (int axis = 0; axis < 3; ++axis)
            if (o == boxes_[static_cast<size_t>(axis)][0]) control_.Jog().VelocityBoxLeft(axis);
    }
    return QWidget::eventFilter(o, e);
}

// ---- "Dynamic XY" ----

QWidget* AxisPage::buildDynXYPage() {
    auto* page = new QWidget;
    // The picture talks to the control itself. The X and Y labels are filled by the targetChanged
    // handler and by sync.
    auto* picture = new DynXYView(control_);
    dynX_ = new QLabel(QStringLiteral("000.00"));
    dynX_->setObjectName(QStringLiteral("DynX"));
    dynX_->setFixedWidth(64);
    dynY_ = new QLabel(QStringLiteral("000.00"));
    dynY_->setObjectName(QStringLiteral("DynY"));
    dynY_->setFixedWidth(64);
    auto* moveBtn = new QPushButton(QStringLiteral("Move"));
    moveBtn->setObjectName(QStringLiteral("DynMove"));
    auto* zFrame = new QGroupBox(QStringLiteral("Z"));
    zBar_ = new ZBarView;
    auto* zl = new QVBoxLayout(zFrame);
    zl->setContentsMargins(2, 2, 2, 2);
    zl->addWidget(zBar_);

    auto* under = new QHBoxLayout;
    under->addWidget(new QLabel(QStringLiteral("X")));
    under->addWidget(dynX_);
    under->addSpacing(10);
    under->addWidget(new QLabel(QStringLiteral("Y")));
    under->addWidget(dynY_);
    under->addStretch(1);
    under->addWidget(moveBtn);
    auto* left = new QVBoxLayout;
    left->addWidget(picture, 1);
    left->addLayout(under);
    auto* lay = new QHBoxLayout(page);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addLayout(left, 1);
    lay->addWidget(zFrame);
    connect(moveBtn, &QPushButton::clicked, &control_, [this] { control_.DynXY().Move(); });
    return page;
}

// ---- "Open Loop" ----

QWidget* AxisPage::buildOpenLoopPage() {
    // Four frames are laid out two per row: index i goes to row i/2, column i%2, so 2 lands at row
    // 1, column 0.
    static const char* const kCaptions[4] = {"1   (X) ", "2   (Y) ", "3  (Z) ", "4 "};
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < 4; ++i) {
        auto* frame = new QGroupBox(QString::fromLatin1(kCaptions[i]));
        auto* free = new QPushButton(QStringLiteral("Free"));
        free->setObjectName(QStringLiteral("FreeAxis%1").arg(i));
        // The button is checkable, so clicked carries its new state straight to SetFree.
        free->setCheckable(true);
        auto* val = new QLineEdit(QStringLiteral("0"));
        val->setObjectName(QStringLiteral("FreeVal%1").arg(i));
        val->setAlignment(Qt::AlignCenter);
        val->setMaximumWidth(70);
        auto* up = new QPushButton(QStringLiteral("\u25B2"));
        auto* down = new QPushButton(QStringLiteral("\u25BC"));
        up->setObjectName(QStringLiteral("FreeMoveUp%1").arg(i));
        down->setObjectName(QStringLiteral("FreeMoveDown%1").arg(i));
        for (QPushButton* b : {up, down}) {
            // With auto-repeat, holding an arrow keeps emitting clicked, and each click steps the
            // value by one.
            b->setAutoRepeat(true);
            b->setFixedSize(26, 18);
        }
        auto* ud = new QVBoxLayout;
        ud->setSpacing(0);
        ud->addWidget(up);
        ud->addWidget(down);
        auto* fl = new QHBoxLayout(frame);
        fl->addWidget(free);
        fl->addWidget(val);
        fl->addLayout(ud);
        fl->addWidget(new QLabel(QStringLiteral("%")));
        grid->addWidget(frame, i / 2, i % 2);
        freeAxis_[static_cast<size_t>(i)] = free;
        freeVal_[static_cast<size_t>(i)] = val;
        // syncFree enables or disables both arrows through this pair.
        freeMove_[static_cast<size_t>(i)] = {up, down};

        connect(free, &QPushButton::clicked, this,
                [this, i](bool on) { control_.Free().SetFree(i, on); });
        connect(val, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { control_.Free().SetValue(i, FromQ(t)); });
        connect(up, &QPushButton::clicked, this, [this, i] { control_.Free().Step(i, +1); });
        connect(down, &QPushButton::clicked, this, [this, i] { control_.Free().Step(i, -1); });
    }
    grid->setRowStretch(2, 1);
    return page;
}

// ---- Display ----

QWidget* AxisPage::buildDisplay() {
    auto* frame = new QGroupBox;
    frame->setObjectName(QStringLiteral("AxisDisplay"));
    auto* g = new QGridLayout(frame);
    g->setContentsMargins(4, 4, 4, 4);
    g->setHorizontalSpacing(2);
    g->setColumnStretch(1, 1);
    QFont big = font();
    // The display font is bold and 1.4 times the page font.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    for (int a = 0; a < 3; ++a) {
        auto* letter = new QLabel(QString(QChar(QLatin1Char(LetterOf(a)))));
        letter->setFont(big);
        auto* value = new QLabel(QStringLiteral("0000.00"));
        value->setObjectName(QStringLiteral("Man") + QChar(QLatin1Char(LetterOf(a))));
        value->setFont(big);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // A fixed size: a new text every 50 ms must not lay the page out anew.
        const QFontMetrics fm(big);
        // The width fits "-0000.00" plus 4 pixels, capped at 112. The height is the line height
        // plus 2.
        value->setFixedSize(std::min(fm.horizontalAdvance(QStringLiteral("-0000.00")) + 4, 112),
                            fm.height() + 2);
        g->addWidget(letter, a, 0);
        g->addWidget(value, a, 1);
        man_[static_cast<size_t>(a)] = value;
        // The Z letter is kept so it can be hidden together with the Z value.
        if (a == 2) manZLetter_ = letter;
    }
    pos_ = new QPushButton(QStringLiteral("Position"));
    pos_->setObjectName(QStringLiteral("Pos"));
    fError_ = new QPushButton(QStringLiteral("F. Error"));
    fError_->setObjectName(QStringLiteral("FError"));
    // A QButtonGroup is exclusive by default, so Position and F. Error are never checked together.
    auto* group = new QButtonGroup(frame);
    for (QPushButton* b : {pos_, fError_}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        b->setMinimumWidth(50);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b);
    }
    // Position starts checked, and syncDisplay sets both buttons from the display's mode after
    // that.
    pos_->setChecked(true);
    auto* modes = new QHBoxLayout;
    modes->addWidget(pos_);
    modes->addWidget(fError_);
    g->addLayout(modes, 3, 0, 1, 2);
    connect(pos_, &QPushButton::clicked, this, [this] {
        control_.Display().SetMode(AxisDisplay::Mode::Position);
        stop_->setFocus();
    });
    connect(fError_, &QPushButton::clicked, this, [this] {
        control_.Display().SetMode(AxisDisplay::Mode::FError);
        stop_->setFocus();
    });
    return frame;
}

// ---- Showing the state ----

void AxisPage::sync() {
    // A full refresh covers all nine boxes, the sliders, the four free axes, the display and the
    // Dynamic XY labels.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            syncBox(a, b);
    syncSliders();
    for (int i = 0; i < 4; ++i)
        syncFree(i);
    syncDisplay();
    dynX_->setText(ToQ(control_.DynXY().DynX()));
    dynY_->setText(ToQ(control_.DynXY().DynY()));
}

void AxisPage::syncBox(int axis, int box) {
    QLineEdit* e = boxes_[static_cast<size_t>(axis)][static_cast<size_t>(box)];
    // A slot that was never filled stays null and is skipped.
    if (!e) return;
    const QString t = ToQ(control_.Jog().Box(axis, static_cast<AxisBox>(box)));
    // Text is set only when it differs, so an unchanged box keeps its cursor and selection while
    // the user edits.
    if (e->text() != t) e->setText(t);
    Mark(e, control_.Jog().BoxHoldsNumber(axis, static_cast<AxisBox>(box)));
}

void AxisPage::syncSliders() {
    // Setting the range can clamp the value and emit valueChanged, so the flag covers both calls.
    // The range comes first so the value lands inside it.
    syncing_ = true;
    for (int a = 0; a < 3; ++a) {
        for (bool vel : {true, false}) {
            QSlider* s = (vel ? velSliders_ : posSliders_)[static_cast<size_t>(a)];
            if (!s) continue;
            const SliderState& st = control_.Jog().Slider(a, vel);
            s->setRange(st.min, st.max);
            s->setValue(st.value);
        }
    }
    syncing_ = false;
}

void AxisPage::syncFree(int i) {
    const FreeAxisState& st = control_.Free().Axis(i);
    const auto k = static_cast<size_t>(i);
    // The free flag drives the check state and whether the value box and both arrows can be used.
    freeAxis_[k]->setChecked(st.free);
    freeVal_[k]->setEnabled(st.free);
    // The value text is compared before it is set, as in syncBox, so typing is not disturbed.
    if (freeVal_[k]->text() != ToQ(st.value)) freeVal_[k]->setText(ToQ(st.value));
    Mark(freeVal_[k], control_.Free().ValueHoldsNumber(i));
    for (QPushButton* b : freeMove_[k])
        b->setEnabled(st.free);
}

void AxisPage::syncDisplay() {
    const AxisDisplay& d = control_.Display();
    const bool fe = d.DisplayMode() == AxisDisplay::Mode::FError;
    // Every 50 ms: only what changed is touched, so that a label repaints only when its
    // text does.
    const QColor colour = ToColor(d.Colour());
    for (int a = 0; a < 3; ++a) {
        QLabel* l = man_[static_cast<size_t>(a)];
        const QString t = ToQ(d.Text(a));
        if (l->text() != t) l->setText(t);
        if (l->palette().color(QPalette::WindowText) != colour) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, colour);
            l->setPalette(p);
        }
    }
    // Without a Z axis, both the Z value and its letter are hidden.
    const bool z = control_.Host().ZAxisPresent();
    man_[2]->setVisible(z);
    manZLetter_->setVisible(z);
    // Both mode buttons are set from the display's mode, so they follow a mode change made
    // anywhere.
    pos_->setChecked(!fe);
    fError_->setChecked(fe);
    // The following-error labels show only in F. Error mode, and their text is refreshed only
    // then.
    labelFEX_->setVisible(fe);
    labelFEY_->setVisible(fe);
    if (fe) {
        labelFEX_->setText(ToQ(d.LabelFEX()));
        labelFEY_->setText(ToQ(d.LabelFEY()));
    }
    zBar_->setLength(d.ZBarLength());
}

} // namespace kvn
