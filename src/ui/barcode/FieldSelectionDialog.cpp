/*
 * Builds the modal dialog that edits an AutoSelSetup. It covers the mirror source, what a match
 * produces, the trigger characters with their alignment and scroll position, and a code box (plus
 * a check box on the lower picture) for each field box on two table pictures. The widgets hold no
 * state of their own: an edit calls a method of the settings, and sync() then writes the whole
 * settings back into every widget. syncing_ is raised during sync() so that the signals its own
 * setChecked, setValue and setText calls raise are not taken as edits. OK saves the settings
 * before accepting, and Cancel closes without calling Save.
 */
#include "ui/barcode/FieldSelectionDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "barcode/AutoSelSetup.h"
#include "ui/barcode/TablePicture.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

QRadioButton* Option(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QRadioButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Each box is named after its field box and holds at most three characters.
QLineEdit* CodeBox(int box, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(FieldBoxName(box)));
    e->setMaxLength(3);
    e->setFixedWidth(36);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

} // namespace

FieldSelectionDialog::FieldSelectionDialog(AutoSelSetup& settings, QWidget* parent)
    : QDialog(parent), s_(settings) {
    setObjectName(QStringLiteral("MacFlds"));
    setWindowTitle(QStringLiteral("Automatic Field Selection Setup"));
    setModal(true);

    QGroupBox* source = buildSource();
    QGroupBox* mirror = buildMirror();
    // buildTables also fills codes and checks, which bindControls and sync use.
    auto [upper, lower] = buildTables();
    QHBoxLayout* bh = buildButtons();
    auto* top = new QHBoxLayout;
    top->addWidget(source);
    // The mirror frame takes the spare width.
    top->addWidget(mirror, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(upper);
    lay->addWidget(lower);
    lay->addLayout(bh);

    // Signals are connected only once every widget exists. sync() then loads the settings with
    // syncing_ raised, so the load counts as no edit.
    bindControls();
    sync();
}

// Source of the mirror decision.
QGroupBox* FieldSelectionDialog::buildSource() {
    // Source of the mirror decision.
    auto* source = new QGroupBox(QStringLiteral("Determine Mirror by: "), this);
    mpName = Option("Program Name", "MPName", source);
    mCmt = Option("Comment", "MCmt", source);
    mbc = Option("Barcode", "MBC", source);
    auto* sv = new QVBoxLayout(source);
    sv->addWidget(mpName);
    sv->addWidget(mCmt);
    sv->addWidget(mbc);
    sv->addStretch();
    return source;
}

// The mirror frame: product and trigger.
QGroupBox* FieldSelectionDialog::buildMirror() {
    // The mirror frame: product and trigger.
    auto* mirror = new QGroupBox(QStringLiteral("Mirror"), this);
    auto* product = new QGroupBox(QStringLiteral("On Match Produce: "), mirror);
    mSel = Option("Mirror", "MSel", product);
    nmSel = Option("Norm and Mirror", "NMSel", product);
    auto* pv = new QVBoxLayout(product);
    pv->addWidget(mSel);
    pv->addWidget(nmSel);
    pv->addStretch();

    // buildTrigger creates frameTSet, which the layout below places, so it must run first.
    buildTrigger(mirror);
    auto* mh = new QHBoxLayout(mirror);
    mh->addWidget(product);
    mh->addWidget(frameTSet, 1);
    return mirror;
}

void FieldSelectionDialog::buildTrigger(QGroupBox* mirror) {
    frameTSet = new QGroupBox(QStringLiteral("Set Characters to Trigger Mirror "), mirror);
    frameTSet->setObjectName(QStringLiteral("FrameTSet"));
    // Twenty-four question marks hold the display's width until sync() puts in the settings'
    // display text.
    labDispStr = new QLabel(QString(24, QLatin1Char('?')), frameTSet);
    labDispStr->setObjectName(QStringLiteral("LabDispStr"));
    labDispStr->setAlignment(Qt::AlignCenter);
    labDispStr->setFrameShape(QFrame::Panel);
    labDispStr->setFrameShadow(QFrame::Sunken);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setBold(true);
    labDispStr->setFont(mono);
    // The dialog watches this label's events to catch a double click; see eventFilter.
    labDispStr->installEventFilter(this);
    // The alignment options have no captions: they stand at the ends of the display.
    optAlnL = Option("", "OptAlnL", frameTSet);
    optAlnR = Option("", "OptAlnR", frameTSet);
    posScroll = new QScrollBar(Qt::Horizontal, frameTSet);
    posScroll->setObjectName(QStringLiteral("PosScroll"));
    // This is only an initial range; sync() replaces it with the settings' range.
    posScroll->setRange(1, 25);
    posScroll->setValue(1);
    mSpec = new QLineEdit(frameTSet);
    mSpec->setObjectName(QStringLiteral("MSpec"));
    posDispLeft = new QLabel(frameTSet);
    posDispLeft->setObjectName(QStringLiteral("PosDispLeft"));
    posDispRight = new QLabel(frameTSet);
    posDispRight->setObjectName(QStringLiteral("PosDispRight"));
    posDispRight->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* tg = new QGridLayout(frameTSet);
    tg->addWidget(optAlnL, 0, 0);
    // The display spans columns 1 and 2 between the alignment buttons in columns 0 and 3. The
    // scroll bar, the position labels and the trigger edit sit beneath it.
    tg->addWidget(labDispStr, 0, 1, 1, 2);
    tg->addWidget(optAlnR, 0, 3);
    tg->addWidget(posScroll, 1, 1, 1, 2);
    tg->addWidget(posDispLeft, 2, 1);
    tg->addWidget(posDispRight, 2, 2);
    tg->addWidget(mSpec, 3, 1, 1, 2);
    tg->setColumnStretch(1, 1);
    tg->setColumnStretch(2, 1);
}

// The two pictures of the table with their code boxes and check boxes.
std::pair<QWidget*, QWidget*> FieldSelectionDialog::buildTables() {
    // The two pictures of the table with their code boxes and check boxes.
    for (int b = 0; b < kFieldBoxes; ++b)
        codes[b] = CodeBox(b, this);
    // Boxes before BoxS get no check box here; bindControls and sync test each entry before using
    // it.
    for (int b = BoxS; b < kFieldBoxes; ++b) {
        checks[b] = new QCheckBox(this);
        checks[b]->setObjectName(QString::fromLatin1(FieldBoxName(b)) + QStringLiteral("cb"));
    }
    // Picture 1 carries boxes N and M. Picture 2 carries S, A, T and R, each code beside its check
    // box.
    auto* upper = new TablePicture(1, this);
    auto* uh = new QHBoxLayout(upper);
    uh->setContentsMargins(18, 10, 18, 10);
    uh->addWidget(codes[BoxN]);
    uh->addStretch();
    uh->addWidget(codes[BoxM]);
    auto* lower = new TablePicture(2, this);
    auto* lh = new QHBoxLayout(lower);
    lh->setContentsMargins(18, 10, 18, 10);
    lh->addWidget(codes[BoxS]);
    lh->addWidget(checks[BoxS]);
    lh->addStretch();
    lh->addWidget(checks[BoxA]);
    lh->addWidget(codes[BoxA]);
    lh->addSpacing(40);
    lh->addWidget(codes[BoxT]);
    lh->addWidget(checks[BoxT]);
    lh->addStretch();
    lh->addWidget(checks[BoxR]);
    lh->addWidget(codes[BoxR]);
    return {upper, lower};
}

QHBoxLayout* FieldSelectionDialog::buildButtons() {
    btnSA = Button("Set All", "BtnSA", this);
    btnCA = Button("Clear All", "BtnCA", this);
    btnOK = Button("OK", "BtnOK", this);
    btnCan = Button("Cancel", "BtnCan", this);
    auto* bh = new QHBoxLayout;
    bh->addWidget(btnSA);
    bh->addWidget(btnCA);
    bh->addStretch();
    bh->addWidget(btnOK);
    bh->addWidget(btnCan);
    return bh;
}

void FieldSelectionDialog::bindControls() {
    // Events: a press on an option stores the trigger being edited, the click loads the
    // one of the new selection.
    option(mpName, [this] { s_.ClickSource(MirrorSource::ProgramName); });
    option(mCmt, [this] { s_.ClickSource(MirrorSource::Comment); });
    option(mbc, [this] { s_.ClickSource(MirrorSource::Barcode); });
    option(mSel, [this] { s_.ClickProduct(true); });
    option(nmSel, [this] { s_.ClickProduct(false); });
    // edit wraps a handler so that signals raised while sync() runs are dropped. Each real change
    // is followed by sync(), because one setting can change others shown elsewhere, such as the
    // display, the scroll range and the position labels.
    auto edit = [this](auto fn) {
        return [this, fn](auto&&... a) {
            if (syncing_) return;
            fn(a...);
            sync();
        };
    };
    // textChanged also fires for setText in sync(), so the edit guard is needed here.
    connect(mSpec, &QLineEdit::textChanged, this,
            edit([this](const QString& t) { s_.SetTrigger(FromQ(t)); }));
    // valueChanged also fires when sync() sets the range or the value; edit drops those.
    connect(posScroll, &QScrollBar::valueChanged, this, edit([this](int v) { s_.ScrollTo(v); }));
    connect(optAlnL, &QRadioButton::clicked, this, edit([this](bool) { s_.ClickAlign(true); }));
    connect(optAlnR, &QRadioButton::clicked, this, edit([this](bool) { s_.ClickAlign(false); }));
    for (int b = 0; b < kFieldBoxes; ++b) {
        // textEdited fires only for typing, never for setText, so no guard is needed. No sync()
        // follows, so a code change refreshes no other widget.
        connect(codes[b], &QLineEdit::textEdited, this,
                [this, b](const QString& t) { s_.codes[b] = FromQ(t); });
        if (checks[b])
            connect(checks[b], &QCheckBox::toggled, this, [this, b](bool on) {
                // toggled also fires for setChecked in sync(), hence the guard.
                if (!syncing_) s_.checks[b] = on;
            });
    }
    connect(btnSA, &QPushButton::clicked, this, edit([this](bool) { s_.SetAll(); }));
    connect(btnCA, &QPushButton::clicked, this, edit([this](bool) { s_.ClearAll(); }));
    // Hiding and handling pending events before accept() lets the dialog leave the screen before
    // control returns to the caller.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        s_.Save();
        hide();
        QCoreApplication::processEvents();
        accept();
    });
    connect(btnCan, &QPushButton::clicked, this, [this] {
        hide();
        QCoreApplication::processEvents();
        reject();
    });
}

void FieldSelectionDialog::option(QRadioButton* b, std::function<void()> click) {
    // A press that is released off the button gives PressOption but no click.
    connect(b, &QRadioButton::pressed, this, [this] {
        if (!syncing_) s_.PressOption();
    });
    connect(b, &QRadioButton::clicked, this, [this, click] {
        if (syncing_) return;
        click();
        sync();
    });
}

bool FieldSelectionDialog::eventFilter(QObject* o, QEvent* e) {
    // A double click on the display is consumed: the settings handle it, and the label stays empty
    // until the next sync().
    if (o == labDispStr && e->type() == QEvent::MouseButtonDblClick) {
        s_.DoubleClickDisplay();
        labDispStr->clear();
        return true;
    }
    // Every other event goes the usual way.
    return QDialog::eventFilter(o, e);
}

void FieldSelectionDialog::sync() {
    // Raised first so that every handler ignores the signals raised below.
    syncing_ = true;
    mpName->setChecked(s_.source == MirrorSource::ProgramName);
    mCmt->setChecked(s_.source == MirrorSource::Comment);
    mbc->setChecked(s_.source == MirrorSource::Barcode);
    mSel->setChecked(s_.mirrorSel);
    nmSel->setChecked(!s_.mirrorSel);
    (s_.alignLeft ? optAlnL : optAlnR)->setChecked(true);
    // The minimum is capped at the maximum so the range is never inverted; for example, min 5 and
    // max 3 give 3 to 3.
    posScroll->setRange(std::min(s_.ScrollMin(), s_.ScrollMax()), s_.ScrollMax());
    // Set after the range, since the scroll bar clamps its value to the range.
    posScroll->setValue(s_.ScrollPos());
    // Compared first so that the text being typed is not replaced by identical text.
    if (mSpec->text() != ToQ(s_.trigger)) mSpec->setText(ToQ(s_.trigger));
    labDispStr->setText(ToQ(s_.Display()));
    posDispLeft->setText(ToQ(s_.PosDispLeft()));
    posDispRight->setText(ToQ(s_.PosDispRight()));
    // Only one of the two position labels shows at a time.
    posDispLeft->setVisible(s_.PosDispLeftVisible());
    posDispRight->setVisible(!s_.PosDispLeftVisible());
    // Disabling the frame disables every trigger control inside it.
    frameTSet->setEnabled(s_.TriggerEnabled());
    for (int b = 0; b < kFieldBoxes; ++b) {
        // The same comparison keeps a code box's text from being replaced needlessly.
        if (codes[b]->text() != ToQ(s_.codes[b])) codes[b]->setText(ToQ(s_.codes[b]));
        if (checks[b]) checks[b]->setChecked(s_.checks[b]);
    }
    syncing_ = false;
}

} // namespace kvn
