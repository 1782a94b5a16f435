/*
 * Lets the operator pick one operation of the active run-list entry and passes its compiled line
 * to the station's run, which restarts there. open() asks the run for the entry's operations,
 * keeps them in ops_ and adds one list row per operation in the same order, so a row index is also
 * an index into ops_. restart() reads the chosen row back through that index. Both the Restart
 * button and a double-click on a row lead to restart(); Cancel only rejects.
 */
#include "ui/runlist/RestartDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

#include "station/Station.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

RestartDialog::RestartDialog(Station& station, QWidget* parent)
    : QDialog(parent), station_(station) {
    setObjectName(QStringLiteral("RestartDialog"));
    setWindowTitle(QStringLiteral("Restart From"));
    setModal(true);
    auto* hint = new QLabel(QStringLiteral("Restart the active entry at the operation:"), this);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("RestartOperations"));
    list_->setMinimumSize(460, 300);
    btnRestart_ = Button("Restart", "BtnRestartAt", this);
    auto* cancel = Button("Cancel", "BtnRestartCancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRestart_);
    buttons->addWidget(cancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(hint);
    lay->addWidget(list_, 1);
    lay->addLayout(buttons);
    connect(btnRestart_, &QPushButton::clicked, this, &RestartDialog::restart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &RestartDialog::restart);
}

void RestartDialog::open() {
    std::string why;
    ops_ = station_.Run().ActiveEntryOperations(why);
    // When the run returns no operations, the reason it wrote into why goes to the station's
    // message and the dialog stays closed; the list is left as it was.
    if (ops_.empty()) {
        station_.Doors().Message(why, "Restart");
        return;
    }
    list_->clear();
    for (const EntryOperation& op : ops_)
        list_->addItem(ToQ(OperationText(op)));
    // Row 0 is preselected, so Restart works without a click.
    list_->setCurrentRow(0);
    QDialog::open();
    list_->setFocus();
}

void RestartDialog::restart() {
    const int i = list_->currentRow();
    // A row of -1 means nothing is selected, and any row past ops_ has no operation; in both cases
    // the dialog stays open and nothing restarts.
    if (i < 0 || i >= static_cast<int>(ops_.size())) return;
    const int line = ops_[static_cast<size_t>(i)].line;
    // The dialog goes first: the question and the run's own messages come after it.
    accept();
    station_.Run().RestartAt(line);
}

} // namespace kvn
