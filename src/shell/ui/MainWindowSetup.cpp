// The Parameters and System tabs' bindings: each grid, box and button event goes to the
// set-up pages or the station; the widgets show what they hold.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <tuple>
#include <utility>

#include "controller/ControllerLink.h"
#include "controller/ui/CommSetupDialog.h"
#include "barcode/ui/FieldSelectionDialog.h"
#include "setup/SetupPages.h"
#include "setup/ui/ParametersPage.h"
#include "setup/ui/PathBrowseDialog.h"
#include "setup/ui/SystemPage.h"
#include "widgets/GridView.h"
#include "widgets/Latin1.h"
#include "shell/ui/MainWindow.h"
#include "station/Station.h"

namespace kvn {

namespace {

// True when w is area itself or lies anywhere below it in the widget tree; a null w gives false,
// so a focus change from or to nothing never counts as inside.
bool Inside(QWidget* w, QWidget* area) {
    return w && (w == area || area->isAncestorOf(w));
}

} // namespace

// Wires each Parameters-tab control to the set-up pages object. Widgets take their starting values
// from it once here, then every user event is forwarded to it, and its changed signal brings all
// widgets back in line through syncSetup. The lambdas read setup_ and parameters_ at the moment
// each event arrives.
void MainWindow::bindParameters() {
    ParametersPage* p = parameters_;
    SetupPages& s = *setup_;
    // The set-up logic only gets a callable for its beep, so it needs no Qt of its own; here that
    // callable is the application beep.
    s.SetBeep([] { QApplication::beep(); });
    connect(&s, &SetupPages::changed, this, &MainWindow::syncSetup);

    // Cells that hold numbers take only numbers.
    const std::pair<GridView*, SetupGrid> numberGrids[] = {
        {p->toolPars, SetupGrid::Tools},     {p->macOfs, SetupGrid::Offsets},
        {p->xyCorr, SetupGrid::Correctors}, {p->macLims, SetupGrid::Limits},
        {p->servoPars, SetupGrid::Servos}};
    // All five grids share one CellTyped, told which grid it is and given the column, the new and
    // the old text; its result is the grid model's verdict on the typed text. The init-capture
    // copies the structured binding because a C++17 lambda cannot capture one by name.
    for (const auto& [view, grid] : numberGrids) {
        view->gridModel().setCellCheck(
            [this, grid = grid](int, int col, const std::string& text, const std::string& old) {
                return setup_->CellTyped(grid, col, text, old);
            });
    }

    // Tool offsets.
    connect(p->toolPars, &GridView::change, this, [this] { setup_->ToolChange(); });
    connect(p->toolPars, &GridView::lostFocus, this, [this] { setup_->ToolLostFocus(); });
    connect(p->toolPars, &GridView::leaveCell, this,
            [this](int, int, int newRow, int) { setup_->ToolLeaveCell(newRow); });
    connect(p->toolPars, &GridView::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                // ToolMouseDown is told only whether the right button was pressed; when it returns
                // false no menu is shown.
                if (!setup_->ToolMouseDown(button == Qt::RightButton)) return;
                // exec blocks until the menu closes and returns null when nothing was chosen,
                // which indexOf turns into -1 and the test below skips. The action's position is
                // cast to ToolCopy, so the menu's actions must stay in that enum's order.
                QAction* chosen = parameters_->toolMenu->exec(QCursor::pos());
                const int i = parameters_->toolMenu->actions().indexOf(chosen);
                if (i >= 0) setup_->ToolCopyCommand(static_cast<ToolCopy>(i));
            });

    // Field offsets.
    connect(p->macOfs, &GridView::change, this, [this] { setup_->OffsetsChange(); });
    connect(p->macOfs, &GridView::lostFocus, this, [this] { setup_->OffsetsLostFocus(); });

    // Machine data boxes.
    for (const auto& [box, key] : p->dataBoxes()) {
        // textEdited fires only for typing, never for setText, so this initial fill and the
        // rewrite on leaving do not loop back into BoxChanged.
        box->setText(ToQ(s.BoxText(key)));
        connect(box, &QLineEdit::textEdited, this,
                [this, key = key](const QString& text) { setup_->BoxChanged(key, FromQ(text)); });
        // On leaving, the box shows whatever BoxLeft returns for the final text, not necessarily
        // what was typed.
        connect(box, &QLineEdit::editingFinished, this, [this, box = box, key = key] {
            box->setText(ToQ(setup_->BoxLeft(key, FromQ(box->text()))));
        });
    }

    p->shortestTravel->setChecked(s.ShortestTravel());
    // clicked fires only for user clicks, unlike toggled, so the setChecked above does not reach
    // ShortestTravelClicked.
    connect(p->shortestTravel, &QCheckBox::clicked, this,
            [this](bool on) { setup_->ShortestTravelClicked(on); });

    // Machine Offsets page control and the corrector tables.
    p->enaCorr->setChecked(station_.EnaCorr());
    connect(p->enaCorr, &QCheckBox::clicked, this, [this](bool on) { setup_->EnaCorrClick(on); });
    connect(p, &ParametersPage::mofsShiftPressed, this, [this] { setup_->OffsetsShiftPressed(); });
    // The tab index is cast straight to SetupPages::OffsetsPage, so the tab order in mofs and that
    // enum must agree.
    connect(p->mofs, &QTabWidget::currentChanged, this, [this](int page) {
        setup_->OffsetsPageSelected(static_cast<SetupPages::OffsetsPage>(page));
        if (page == ParametersPage::FieldOffsets) parameters_->macOfs->setFocus();
        if (page == ParametersPage::AxisCorrectors) parameters_->xyCorr->setFocus();
    });
    connect(p->xintApply, &QPushButton::clicked, this,
            [this] { setup_->IntervalApply(1, FromQ(parameters_->xint->text())); });
    connect(p->yintApply, &QPushButton::clicked, this,
            [this] { setup_->IntervalApply(3, FromQ(parameters_->yint->text())); });
    const std::tuple<QToolButton*, QLineEdit*, int> steps[] = {
        {p->xintUp, p->xint, 1}, {p->xintDown, p->xint, -1},
        {p->yintUp, p->yint, 1}, {p->yintDown, p->yint, -1}};
    // The arrows only rewrite their box with IntervalStep of its text and +1 or -1; the value
    // reaches the set-up logic only through the Apply buttons above.
    for (const auto& [arrow, box, step] : steps) {
        connect(arrow, &QToolButton::clicked, this, [box = box, step = step] {
            box->setText(ToQ(SetupPages::IntervalStep(FromQ(box->text()), step)));
        });
    }
    connect(p->xyCorr, &GridView::change, this, [this] { setup_->CorrectorsChange(); });
    connect(p->btnApplyCorr, &QPushButton::clicked, this,
            [this] { setup_->ApplyCorrectorChanges(); });
    connect(p->xyCorr, &GridView::lostFocus, this, [this] { setup_->CorrectorsLostFocus(); });

    // Page selection gives the page's main control the focus; the Machine Offsets page
    // control getting it hides the interval helpers.
    connect(p->parms, &QTabWidget::currentChanged, this, [this](int page) {
        ParametersPage* pp = parameters_;
        // On Machine Offsets the focus goes to the grid of the sub-tab that is showing, and
        // OffsetsGotFocus is told which sub-tab that is before the focus moves.
        if (page == ParametersPage::MachineOffsets) {
            setup_->OffsetsGotFocus(static_cast<SetupPages::OffsetsPage>(pp->mofs->currentIndex()));
            if (pp->mofs->currentIndex() == ParametersPage::AxisCorrectors)
                pp->xyCorr->setFocus();
            else
                pp->macOfs->setFocus();
            return;
        }
        // The array follows the tab order, with the Machine Offsets slot already handled above; an
        // index outside 0 to 3 changes no focus.
        QWidget* main[] = {pp->toolPars, pp->mofs, pp->macLims, pp->servoPars};
        if (page >= 0 && page < 4) main[page]->setFocus();
    });

    // Limits.
    connect(p->macLims, &GridView::change, this, [this] { setup_->LimitsChange(); });
    connect(p->macLims, &GridView::lostFocus, this, [this] { setup_->LimitsLostFocus(); });

    // Servos.
    connect(p->servoPars, &GridView::change, this,
            [this](int row, int col) { setup_->ServoCellChanged(row, col); });
    connect(p->btnFmPMAC, &QPushButton::clicked, this, [this] { setup_->ServoFromPmac(); });
    connect(p->btnFmDsk, &QPushButton::clicked, this, [this] { setup_->ServoFromDisk(); });
    // The wait cursor covers ServoApply, which runs to its end inside this click handler before
    // the cursor is restored.
    connect(p->btnSvoApply, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        setup_->ServoApply();
        QApplication::restoreOverrideCursor();
    });

    // The focus leaving the parameter pages (to another control of this window; a message
    // box or a menu is not a focus change here).
    parmsFocus_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Focus moving to another window, such as a message box or a menu popup, or to nothing
            // is ignored, so only a move to another control of this window counts.
            if (!now || now->window() != this) return;
            // ParmsLostFocus fires only on the step from inside the parms tabs to outside them;
            // moves within the tabs do not call it.
            if (Inside(old, parameters_->parms) && !Inside(now, parameters_->parms))
                setup_->ParmsLostFocus();
        });
}

// Replays the leave events that closing would otherwise skip, so cell edits and typed box texts
// reach the set-up logic before SavePending runs; the steps have to stay in this order.
void MainWindow::saveOnClose() {
    // As if the operator had left each control: an open cell editor writes its cell, a box
    // typed in is left, every grid edited since it was last left is saved.
    for (GridView* v : findChildren<GridView*>())
        v->commitPendingEdit();
    for (const auto& [box, key] : parameters_->dataBoxes()) {
        // setText clears isModified, so only boxes typed in since their last rewrite go through
        // BoxLeft again.
        if (box->isModified()) box->setText(ToQ(setup_->BoxLeft(key, FromQ(box->text()))));
    }
    setup_->SavePending();
    // An edited function file is offered for saving, as loading another file does.
    if (station_.FunctionChanged()) station_.FunctionLoad({});
}

// Pulls the current state from the set-up logic into the widgets: panel and interval visibility,
// the corrector Apply button, the listed grids and the long message. It runs on every changed
// signal and only reads from setup_.
void MainWindow::syncSetup() {
    ParametersPage* p = parameters_;
    SetupPages& s = *setup_;
    p->drillPanel->setVisible(s.Panels().drilling);
    p->routePanel->setVisible(s.Panels().routing);
    p->xIntFrame->setVisible(s.IntervalsVisible());
    p->yIntFrame->setVisible(s.IntervalsVisible());
    p->btnApplyCorr->setEnabled(s.ApplyCorrEnabled());
    for (GridView* v : {p->toolPars, p->macOfs, p->xyCorr, p->servoPars, system_->pmTerm})
        v->sync();
    system_->longMsg->setText(ToQ(s.LongMsg()));
}

// Wires the System tab: path boxes, barcode controls, the link dialog, the terminal, page
// selection and the function editor, whose text is kept in the station and mirrored both ways.
void MainWindow::bindSystem() {
    SystemPage* s = system_;
    // show captures only this, so the copies taken by the OK and Cancel handlers below stay
    // usable.
    auto show = [this](const SetupPages::PathTexts& p) {
        system_->progPath->setText(ToQ(p.programs));
        system_->funPath->setText(ToQ(p.functions));
        system_->rlistPath->setText(ToQ(p.runLists));
    };
    show(setup_->StartUpPaths());
    connect(s->btnBr1, &QPushButton::clicked, this, [this] { browse(system_->progPath); });
    connect(s->btnBr2, &QPushButton::clicked, this, [this] { browse(system_->funPath); });
    connect(s->btnBr3, &QPushButton::clicked, this, [this] { browse(system_->rlistPath); });
    // ApplyPaths gets the three texts in program, function, run-list order, and the boxes then
    // show the paths it returns; Cancel likewise shows what RevertPaths returns.
    connect(s->btnOK, &QPushButton::clicked, this, [this, show] {
        show(setup_->ApplyPaths({FromQ(system_->progPath->text()), FromQ(system_->funPath->text()),
                                 FromQ(system_->rlistPath->text())}));
    });
    connect(s->btnCan, &QPushButton::clicked, this, [this, show] { show(setup_->RevertPaths()); });
    BindBarcodeControls(*s, station_.Barcode(), this);
    connect(s->btnComm, &QPushButton::clicked, this, [this] {
        commDialog_->load();
        commDialog_->exec();
        // The link's virtual flag is read after the dialog has closed, so the window follows
        // whatever the dialog left.
        setVirtualController(station_.Link().IsVirtual());
    });

    // Terminal: Enter sends the active row; a click on a control-character row sends it.
    connect(s->pmTerm, &GridView::keyDown, this,
            [this](int key, Qt::KeyboardModifiers, bool* consumed) {
                // Every other key is left to the grid, since consumed is only set for Return and
                // Enter.
                if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
                *consumed = true;
                setup_->TerminalEnter();
                GridView* term = system_->pmTerm;
                term->sync();
                // sync runs first so the model holds the rows TerminalEnter produced before
                // scrollTo looks up the index.
                term->scrollTo(term->model()->index(term->grid().ActiveRow() - 1, 0));
            });
    connect(s->pmacCmds, &GridView::click, this, [this](int row, int) {
        // Row 0 never reaches ControlCharClick; SetupTables puts the command names in rows 1
        // upward.
        if (row >= 1) setup_->ControlCharClick(row);
    });

    // Pages.
    connect(s->system, &QTabWidget::currentChanged, this, [this](int page) {
        // The tab index is cast to SystemSubPage, so the tab order and that enum must agree.
        setup_->SystemPageSelected(static_cast<SetupPages::SystemSubPage>(page));
        if (page == SystemPage::FunctionEditor) system_->pmacEd->setFocus();
        if (page == SystemPage::Terminal) system_->pmTerm->setFocus();
    });

    // Function editor.
    connect(setup_.get(), &SetupPages::functionListChanged, this, &MainWindow::refreshFunctionList);
    // The button and a double-click share this handler; both load the list's current item.
    auto load = [this] {
        auto* item = system_->functions->currentItem();
        station_.FunctionLoad(item ? FromQ(item->text()) : std::string());
    };
    connect(s->btnLoad, &QPushButton::clicked, this, load);
    connect(s->functions, &QListWidget::itemDoubleClicked, this, load);
    connect(s->btnSave, &QPushButton::clicked, this, [this] { station_.FunctionSave(); });
    connect(s->btnInit, &QPushButton::clicked, this, [this] {
        station_.InitializeButton();
        system_->btnInit->setFocus();
    });
    connect(s->btnSim, &QPushButton::clicked, this, [this] { station_.SimulateButton(); });
    connect(s->pmacEd, &QPlainTextEdit::textChanged, this, [this] {
        // The syncing property marks text set from the station below; while it is set, the change
        // is not sent back, so editor and station do not echo each other.
        if (system_->pmacEd->property("syncing").toBool()) return;
        station_.SetFunctionText(FromQ(system_->pmacEd->toPlainText()));
    });
    connect(&station_, &Station::functionEditorChanged, this, [this] {
        QPlainTextEdit* ed = system_->pmacEd;
        const QString text = ToQ(station_.FunctionText());
        // The editor is rewritten only when its text differs, because setPlainText resets the
        // cursor and clears undo history, which would disturb typing that started the change.
        if (ed->toPlainText() != text) {
            ed->setProperty("syncing", true);
            ed->setPlainText(text);
            ed->setProperty("syncing", false);
        }
        system_->editorFrame->setTitle(ToQ(station_.FunctionCaption()));
    });
}

// Rebuilds the list from setup_->Functions() and reselects, by exact text, the item that was
// current before, when that name is still in the list.
void MainWindow::refreshFunctionList() {
    QListWidget* list = system_->functions;
    QStringList names;
    for (const auto& n : setup_->Functions())
        names << ToQ(n);
    // The current name is copied before clear() deletes the items it would come from.
    const QString current = list->currentItem() ? list->currentItem()->text() : QString();
    list->clear();
    list->addItems(names);
    const auto found = list->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
}

void MainWindow::browse(QLineEdit* field) {
    // When browse yields nothing, the box keeps its text.
    if (auto dir = pathDialog_->browse(field->text())) field->setText(*dir);
}

} // namespace kvn
