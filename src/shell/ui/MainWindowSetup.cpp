// The Parameters and System tabs' bindings to the station.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "config/Config.h"
#include "controller/ControllerLink.h"
#include "machine/Fields.h"
#include "machine/MachineData.h"
#include "machine/ToolGrid.h"
#include "platform/GridFile.h"
#include "controller/ui/CommSetupDialog.h"
#include "setup/ui/ParametersPage.h"
#include "setup/ui/PathBrowseDialog.h"
#include "setup/ui/SystemPage.h"
#include "shell/ui/GridView.h"
#include "shell/ui/Latin1.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/SetupTables.h"
#include "station/Station.h"

namespace kvn {

void MainWindow::bindParameters() {
    ParametersPage* p = parameters_;
    SetupTables& g = *setupGrids_;
    g.stamper.SetBeep([] { QApplication::beep(); });
    auto stamp = [this] { setupGrids_->stamper.StampChange(); };

    // Tool offsets.
    connect(p->toolPars, &GridView::change, this, stamp);
    connect(p->toolPars, &GridView::lostFocus, this, [this] {
        Grid& tools = setupGrids_->toolPars;
        SaveGridFile(tools, AppDir() + "ToolOffsets");
        LoadToolTable(tools, AppDir() + "ToolOffsets");
        parameters_->toolPars->sync();
    });
    connect(p->toolPars, &GridView::leaveCell, this, [this](int, int, int newRow, int) {
        ToolPanels panels{parameters_->drillPanel->isVisibleTo(parameters_),
                          parameters_->routePanel->isVisibleTo(parameters_)};
        ApplyToolHeadings(setupGrids_->toolPars, setupGrids_->toolPars.Text(newRow, 1), panels);
        parameters_->drillPanel->setVisible(panels.drilling);
        parameters_->routePanel->setVisible(panels.routing);
        parameters_->toolPars->sync();
    });
    connect(p->toolPars, &GridView::mouseDown, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                if (button != Qt::RightButton || setupGrids_->toolPars.ActiveCol() < 2) return;
                QAction* chosen = parameters_->toolMenu->exec(QCursor::pos());
                const int i = parameters_->toolMenu->actions().indexOf(chosen);
                if (i >= 0) runToolCopy(i);
            });

    // Field offsets.
    connect(p->macOfs, &GridView::change, this, stamp);
    connect(p->macOfs, &GridView::lostFocus, this, [this] {
        SaveGridFile(setupGrids_->macOfs, AppDir() + "MachineOffsets");
        LoadFieldOffsets(setupGrids_->macOfs, AppDir() + "MachineOffsets");
    });

    // Machine data boxes: the station holds their texts.
    for (const auto& [box, key] : p->dataBoxes()) {
        if (std::string* text = station_.MachineData().Box(key)) box->setText(ToQ(*text));
        const MachineDataKey* rule = FindMachineDataKey(key);
        if (rule && rule->stamps) connect(box, &QLineEdit::textEdited, this, stamp);
        connect(box, &QLineEdit::editingFinished, this, [this, box = box, key = key] {
            const BoxLeft left = LeaveMachineDataBox(key, FromQ(box->text()));
            box->setText(ToQ(left.text));
            if (std::string* text = station_.MachineData().Box(key)) *text = left.text;
            if (!left.command.empty()) station_.Link().GetResponse(left.command);
        });
    }

    // Correctors: the box; the interval helpers show on a Shift press on the page control.
    p->enaCorr->setChecked(station_.EnaCorr());
    connect(p->enaCorr, &QCheckBox::clicked, this, [this](bool on) { station_.SetEnaCorr(on); });
    connect(p, &ParametersPage::mofsShiftPressed, this, [this] {
        parameters_->xIntFrame->show();
        parameters_->yIntFrame->show();
    });
    connect(p->mofs, &QTabWidget::currentChanged, this, [this](int page) {
        parameters_->xIntFrame->hide();
        parameters_->yIntFrame->hide();
        if (page == ParametersPage::FieldOffsets) parameters_->macOfs->setFocus();
        if (page == ParametersPage::AxisCorrectors) parameters_->xyCorr->setFocus();
    });
    connect(p->parms, &QTabWidget::currentChanged, this, [this](int page) {
        QWidget* main[] = {parameters_->toolPars, parameters_->mofs, parameters_->macLims,
                           parameters_->servoPars};
        if (page >= 0 && page < 4) main[page]->setFocus();
    });

    // Limits.
    connect(p->macLims, &GridView::lostFocus, this, [this] { station_.SendMachineLimits(); });
}

void MainWindow::runToolCopy(int command) {
    Grid& tools = setupGrids_->toolPars;
    // A copied offset changes the table as typing does, so it stamps too.
    if (ApplyToolCopy(tools, static_cast<ToolCopy>(command))) setupGrids_->stamper.StampChange();
    parameters_->toolPars->sync();
}

void MainWindow::bindSystem() {
    SystemPage* s = system_;
    s->progPath->setText(ToQ(station_.ProgPath()));
    s->funPath->setText(ToQ(station_.FunPath()));
    s->rlistPath->setText(ToQ(station_.RListPath()));
    connect(s->btnBr1, &QPushButton::clicked, this, [this] { browse(system_->progPath); });
    connect(s->btnBr2, &QPushButton::clicked, this, [this] { browse(system_->funPath); });
    connect(s->btnBr3, &QPushButton::clicked, this, [this] { browse(system_->rlistPath); });
    connect(s->btnOK, &QPushButton::clicked, this, [this] {
        station_.SetPaths(FromQ(system_->progPath->text()), FromQ(system_->funPath->text()),
                          FromQ(system_->rlistPath->text()));
        system_->progPath->setText(ToQ(ReadIni("Paths", "Programs")));
        system_->funPath->setText(ToQ(ReadIni("Paths", "Functions")));
        system_->rlistPath->setText(ToQ(ReadIni("Paths", "RunLists")));
        refreshFunctionList();
    });
    connect(s->btnCan, &QPushButton::clicked, this, [this] {
        system_->progPath->setText(ToQ(ReadIni("Paths", "Programs")));
        system_->funPath->setText(ToQ(ReadIni("Paths", "Functions")));
        system_->rlistPath->setText(ToQ(ReadIni("Paths", "RunLists")));
    });
    connect(s->btnComm, &QPushButton::clicked, this, [this] {
        commDialog_->load();
        commDialog_->exec();
    });

    // Function editor.
    connect(s->system, &QTabWidget::currentChanged, this, [this](int page) {
        functionListRefresh_.stop();
        if (page == SystemPage::FunctionEditor) {
            refreshFunctionList();
            functionListRefresh_.start();
            system_->pmacEd->setFocus();
        } else if (page == SystemPage::Terminal) {
            station_.SetTimerMsgEnabled(false);
            system_->pmTerm->setFocus();
        }
    });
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
        if (system_->pmacEd->property("syncing").toBool()) return;
        station_.SetFunctionText(FromQ(system_->pmacEd->toPlainText()));
    });
    connect(&station_, &Station::functionEditorChanged, this, [this] {
        QPlainTextEdit* ed = system_->pmacEd;
        const QString text = ToQ(station_.FunctionText());
        if (ed->toPlainText() != text) {
            ed->setProperty("syncing", true);
            ed->setPlainText(text);
            ed->setProperty("syncing", false);
        }
        system_->editorFrame->setTitle(ToQ(station_.FunctionCaption()));
    });
}

ChangeStamper& MainWindow::stamper() { return setupGrids_->stamper; }

void MainWindow::refreshFunctionList() {
    QListWidget* list = system_->functions;
    QStringList names;
    for (const auto& n : station_.FunctionFiles()) names << ToQ(n);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    if (names == shown) return;
    const QString current = list->currentItem() ? list->currentItem()->text() : QString();
    list->clear();
    list->addItems(names);
    const auto found = list->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
}

void MainWindow::browse(QLineEdit* field) {
    if (auto dir = pathDialog_->browse(field->text())) field->setText(*dir);
}

} // namespace kvn
