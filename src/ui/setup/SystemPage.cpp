/*
 * Builds the three System sub-pages (controller terminal, function editor, computer paths with
 * bar-code and communications buttons) and then wires every control to the set-up logic and the
 * station. Widgets are made first and bound last, since bind() reads and connects them all. Tab
 * changes are reported to the set-up logic. Only indices 0 to 2 count as its own sub-pages; pages
 * added later only make it lose focus. The function editor text flows both ways between the text
 * box and the set-up control, with a flag stopping each update from echoing back.
 */
#include "ui/setup/SystemPage.h"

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

#include "controller/ControllerLink.h"
#include "station/Station.h"
#include "ui/controller/CommSetupDialog.h"
#include "ui/setup/BarcodeControls.h"
#include "ui/setup/PathBrowseDialog.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// A path box with an object name and room for a long path.
QLineEdit* PathBox(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumWidth(300);
    return e;
}

} // namespace

SystemPage::SystemPage(SetupPages& setup, Station& station, QWidget* parent)
    : QWidget(parent), setup_(setup), station_(station) {
    system_ = new QTabWidget(this);
    system_->setObjectName(QStringLiteral("System"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(system_);

    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    buildTerminal(mono);
    buildFunctionEditor(mono);
    buildComputer();
    // The dialog's open and closed state goes to the station's poll while a browse is in progress.
    pathDialog_ =
        new PathBrowseDialog([this](bool open) { station_.Poll().SetDialogOpen(open); }, this);
    commDialog_ = new CommSetupDialog(station_.Link(), this);
    // Must come last: bind() connects and fills widgets that the build steps create.
    bind();
}

void SystemPage::buildTerminal(const QFont& mono) {
    // The grid models belong to the set-up logic; the views only show them.
    Grid& term = setup_.PMTerm();
    Grid& cmds = setup_.PMacCmds();
    auto* terminal = new QWidget;
    auto* termFrame = new QGroupBox(QStringLiteral("PMAC Terminal"), terminal);
    pmTerm_ = new GridView(term, termFrame);
    pmTerm_->setObjectName(QStringLiteral("PMTerm"));
    pmTerm_->horizontalHeader()->hide();
    pmTerm_->horizontalHeader()->setStretchLastSection(true);
    pmTerm_->verticalHeader()->setFixedWidth(34);
    pmTerm_->setFont(mono);
    pmacCmds_ = new GridView(cmds, termFrame);
    pmacCmds_->setObjectName(QStringLiteral("PMacCmds"));
    pmacCmds_->horizontalHeader()->hide();
    pmacCmds_->horizontalHeader()->setStretchLastSection(true);
    pmacCmds_->verticalHeader()->setFixedWidth(26);
    // The command list is only clicked, never edited; a click sends a row.
    pmacCmds_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pmacCmds_->setFixedWidth(200);
    auto* th = new QHBoxLayout(termFrame);
    th->addWidget(pmTerm_, 1);
    th->addWidget(pmacCmds_);
    longMsg_ = new QLabel(terminal);
    longMsg_->setObjectName(QStringLiteral("LongMsg"));
    longMsg_->setFrameShape(QFrame::Panel);
    longMsg_->setFrameShadow(QFrame::Sunken);
    auto* tv = new QVBoxLayout(terminal);
    tv->addWidget(termFrame, 1);
    tv->addWidget(longMsg_);
    system_->addTab(terminal, QStringLiteral("Terminal"));
}

void SystemPage::buildFunctionEditor(const QFont& mono) {
    auto* fe = new QWidget;
    editorFrame_ = new QGroupBox(QStringLiteral("Function Editor"), fe);
    editorFrame_->setObjectName(QStringLiteral("FrameEditor"));
    functions_ = new QListWidget(editorFrame_);
    functions_->setObjectName(QStringLiteral("Functions"));
    functions_->setFixedWidth(150);
    pmacEd_ = new QPlainTextEdit(editorFrame_);
    pmacEd_->setObjectName(QStringLiteral("PMacEd"));
    pmacEd_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pmacEd_->setFont(mono);
    btnLoad_ = Button("Load", "BtnLoad", editorFrame_);
    btnSave_ = Button("Save", "BtnSave", editorFrame_);
    btnInit_ = Button("Initialize", "BtnInit", editorFrame_);
    btnSim_ = Button("Simulate", "BtnSim", editorFrame_);
    // Built and wired like the other buttons but never shown.
    btnSim_->hide();
    auto* left = new QVBoxLayout;
    left->addWidget(functions_, 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(btnLoad_, 0, 0);
    buttons->addWidget(btnSave_, 0, 1);
    buttons->addWidget(btnInit_, 1, 0, 1, 2);
    left->addLayout(buttons);
    auto* eh = new QHBoxLayout(editorFrame_);
    eh->addLayout(left);
    eh->addWidget(pmacEd_, 1);
    auto* fv = new QVBoxLayout(fe);
    fv->addWidget(editorFrame_);
    system_->addTab(fe, QStringLiteral("Function Editor"));
}

void SystemPage::buildComputer() {
    auto* computer = new QWidget;
    QGroupBox* pathsFrame = buildPaths(computer);
    QGroupBox* barcoding = buildBarcoding(computer);
    btnOK_ = Button("Apply", "BtnOK", computer);
    btnCan_ = Button("Revert", "BtnCan", computer);
    btnComm_ = Button("Communications", "BtnComm", computer);
    btnPlant_ = Button("Plant Monitoring", "BtnPlant", computer);
    auto* bb = new QHBoxLayout;
    bb->addWidget(btnOK_);
    bb->addWidget(btnCan_);
    bb->addStretch();
    bb->addWidget(btnPlant_);
    bb->addWidget(btnComm_);
    auto* cv = new QVBoxLayout(computer);
    cv->addWidget(pathsFrame);
    cv->addLayout(bb);
    cv->addWidget(barcoding, 1);
    system_->addTab(computer, QStringLiteral("Computer"));
}

QGroupBox* SystemPage::buildPaths(QWidget* computer) {
    auto* pathsFrame = new QGroupBox(QStringLiteral("Paths"), computer);
    funPath_ = PathBox("FunPath", pathsFrame);
    rlistPath_ = PathBox("RListPath", pathsFrame);
    btnBr2_ = Button("Browse", "BtnBr2", pathsFrame);
    btnBr3_ = Button("Browse", "BtnBr3", pathsFrame);
    auto* pg = new QGridLayout(pathsFrame);
    pg->addWidget(new QLabel(QStringLiteral("Functions")), 0, 0);
    pg->addWidget(funPath_, 0, 1);
    pg->addWidget(btnBr2_, 0, 2);
    pg->addWidget(new QLabel(QStringLiteral("Run Lists")), 1, 0);
    pg->addWidget(rlistPath_, 1, 1);
    pg->addWidget(btnBr3_, 1, 2);
    return pathsFrame;
}

QGroupBox* SystemPage::buildBarcoding(QWidget* computer) {
    auto* barcoding = new QGroupBox(QStringLiteral("Barcoding"), computer);
    barcoding->setObjectName(QStringLiteral("FrameBarcode"));
    progPath_ = PathBox("ProgPath", barcoding);
    btnBr1_ = Button("Browse", "BtnBr1", barcoding);
    auto* bg = new QGridLayout(barcoding);
    bg->addWidget(new QLabel(QStringLiteral("Barcode Program Path")), 0, 0);
    bg->addWidget(progPath_, 0, 1);
    bg->addWidget(btnBr1_, 0, 2);
    barcodeEnable = new QCheckBox(QStringLiteral("Enable"), barcoding);
    barcodeEnable->setObjectName(QStringLiteral("BCEnable"));
    barcodeAutoStart = new QCheckBox(QStringLiteral("Auto Start"), barcoding);
    barcodeAutoStart->setObjectName(QStringLiteral("BCAutoStart"));
    barcodeSettings = Button("Settings", "BtnBCSet", barcoding);
    auto* bcRow = new QHBoxLayout;
    bcRow->addWidget(barcodeEnable);
    bcRow->addWidget(barcodeAutoStart);
    bcRow->addStretch();
    bcRow->addWidget(barcodeSettings);
    bg->addLayout(bcRow, 1, 0, 1, 3);
    bg->setRowStretch(2, 1);
    return barcoding;
}

void SystemPage::addPage(QWidget* page, const QString& title) {
    system_->addTab(page, title);
}

// A page of the set-up logic's own (the pages added later are not).
std::optional<SetupPages::SystemSubPage> SystemPage::setupPage(int index) {
    // Indices outside Terminal to Computer, such as 3 for the first page from addPage, give
    // nothing, because the set-up logic knows only its three sub-pages.
    if (index < Terminal || index > Computer) return std::nullopt;
    return static_cast<SetupPages::SystemSubPage>(index);
}

void SystemPage::pageSelected(int index) {
    if (const auto page = setupPage(index))
        setup_.SystemPageSelected(*page);
    else
        setup_.SystemLostFocus(); // a page of its own: no function list to refresh
    // Focus goes to the control a page is used through, so typing works at once after switching.
    if (index == FunctionEditor) pmacEd_->setFocus();
    if (index == Terminal) pmTerm_->setFocus();
}

// As if the page were selected again: its control takes the focus.
void SystemPage::tabShown() {
    // Re-running the selection handler reports the current sub-page again when the System tab
    // comes back.
    pageSelected(system_->currentIndex());
}

void SystemPage::tabLeft() {
    setup_.SystemLostFocus();
}

void SystemPage::stepPage(int delta) {
    StepTab(system_, delta);
}

void SystemPage::showPaths(const SetupPages::PathTexts& p) {
    progPath_->setText(ToQ(p.programs));
    funPath_->setText(ToQ(p.functions));
    rlistPath_->setText(ToQ(p.runLists));
}

void SystemPage::browse(QLineEdit* field) {
    // The box changes only when the dialog closed with OK; Cancel leaves it as typed.
    if (auto dir = pathDialog_->browse(field->text())) field->setText(*dir);
}

void SystemPage::bind() {
    // Every change in the set-up logic resyncs the terminal grid and repeats its long message.
    connect(&setup_, &SetupPages::changed, this, [this] {
        pmTerm_->sync();
        longMsg_->setText(ToQ(setup_.LongMsg()));
    });

    // Computer: paths, communications, bar-code reader.
    showPaths(setup_.StartUpPaths());
    connect(btnBr1_, &QPushButton::clicked, this, [this] { browse(progPath_); });
    connect(btnBr2_, &QPushButton::clicked, this, [this] { browse(funPath_); });
    connect(btnBr3_, &QPushButton::clicked, this, [this] { browse(rlistPath_); });
    connect(btnOK_, &QPushButton::clicked, this, [this] {
        // The boxes then show what ApplyPaths returns, not just what was typed. The three fields
        // go in program, functions, run-lists order, matching showPaths.
        showPaths(setup_.ApplyPaths(
            {FromQ(progPath_->text()), FromQ(funPath_->text()), FromQ(rlistPath_->text())}));
    });
    // Revert shows the set-up logic's paths, dropping anything typed since.
    connect(btnCan_, &QPushButton::clicked, this, [this] { showPaths(setup_.RevertPaths()); });
    BindBarcodeControls(*this, station_.Barcode(), this);
    connect(btnPlant_, &QPushButton::clicked, this, &SystemPage::plantMonitoringRequested);
    // The dialog loads the current link settings before it shows; the signal goes out however the
    // dialog closed.
    connect(btnComm_, &QPushButton::clicked, this, [this] {
        commDialog_->load();
        commDialog_->exec();
        emit linkSettingsClosed();
    });

    // Terminal: Enter sends the active row; a click on a control-character row sends it.
    connect(pmTerm_, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers, bool* consumed) {
                // Every other key is left to the grid's own handling.
                if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
                *consumed = true;
                setup_.TerminalEnter();
                pmTerm_->sync();
                // After the command is sent, the grid is resynced and scrolled to the model row
                // just before the grid's active row.
                pmTerm_->scrollTo(pmTerm_->model()->index(pmTerm_->grid().ActiveRow() - 1, 0));
            });
    connect(pmacCmds_, &GridView::click, this, [this](int row, int) {
        // Row 0 never sends; rows from 1 are passed with their grid number.
        if (row >= 1) setup_.ControlCharClick(row);
    });

    connect(system_, &QTabWidget::currentChanged, this, &SystemPage::pageSelected);

    // Function editor.
    connect(&setup_, &SetupPages::functionListChanged, this, &SystemPage::refreshFunctionList);
    auto load = [this] {
        auto* item = functions_->currentItem();
        // With no current item an empty name is passed on, not skipped.
        station_.Setup().FunctionLoad(item ? FromQ(item->text()) : std::string());
    };
    connect(btnLoad_, &QPushButton::clicked, this, load);
    connect(functions_, &QListWidget::itemDoubleClicked, this, load);
    connect(btnSave_, &QPushButton::clicked, this, [this] { station_.Setup().FunctionSave(); });
    connect(btnInit_, &QPushButton::clicked, this, [this] {
        station_.Setup().InitializeButton();
        // Focus returns to the Initialize button after the set-up control has run it.
        btnInit_->setFocus();
    });
    connect(btnSim_, &QPushButton::clicked, this, [this] { station_.Setup().SimulateButton(); });
    connect(pmacEd_, &QPlainTextEdit::textChanged, this, [this] {
        // Set while the text below is replaced from the set-up control, so that replacement is not
        // sent back as an edit.
        if (syncingEditor_) return;
        station_.Setup().SetFunctionText(FromQ(pmacEd_->toPlainText()));
    });
    connect(&station_.Setup(), &SetupControl::functionEditorChanged, this, [this] {
        const QString text = ToQ(station_.Setup().FunctionText());
        // Replacing only when the text differs keeps the cursor and undo history that setPlainText
        // would reset on each notification.
        if (pmacEd_->toPlainText() != text) {
            syncingEditor_ = true;
            pmacEd_->setPlainText(text);
            syncingEditor_ = false;
        }
        // The frame title follows the caption the set-up control gives for the function being
        // edited.
        editorFrame_->setTitle(ToQ(station_.Setup().FunctionCaption()));
    });
}

void SystemPage::refreshFunctionList() {
    QStringList names;
    for (const auto& n : setup_.Functions())
        names << ToQ(n);
    // The selected name is kept across the rebuild, since clear() drops the current item.
    const QString current =
        functions_->currentItem() ? functions_->currentItem()->text() : QString();
    functions_->clear();
    functions_->addItems(names);
    const auto found = functions_->findItems(current, Qt::MatchExactly);
    // Reselected only by an exact match; a name no longer listed leaves nothing selected.
    if (!found.isEmpty()) functions_->setCurrentItem(found.first());
}

} // namespace kvn
