// The Parameters and System tabs' bindings to the station.
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "config/Config.h"
#include "controller/ui/CommSetupDialog.h"
#include "setup/ui/ParametersPage.h"
#include "setup/ui/PathBrowseDialog.h"
#include "setup/ui/SystemPage.h"
#include "shell/ui/GridView.h"
#include "shell/ui/Latin1.h"
#include "shell/ui/MainWindow.h"
#include "station/Station.h"

namespace kvn {

void MainWindow::bindParameters() {
    ParametersPage* p = parameters_;
    connect(p->macLims, &GridView::lostFocus, this, [this] { station_.SendMachineLimits(); });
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
