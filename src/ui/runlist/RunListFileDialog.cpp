/*
 * Shows a non-modal window that stays on top and lists the station list's run-list names, loading,
 * saving or deleting them through that list. open() sets the mode: in load mode Load shows and the
 * list has the focus; in save mode Save and the name box show, with the box filled with the
 * current list name. saveMode_ decides what Enter and a double-click do, so open() must set it
 * before the window is used. Load and save hide the window only when the station reports success,
 * so a failed attempt leaves it open for another try.
 */
#include "ui/runlist/RunListFileDialog.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "station/Station.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

RunListFileDialog::RunListFileDialog(Station& station, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      station_(station) {
    setObjectName(QStringLiteral("LSRList"));
    setWindowTitle(QStringLiteral("Load / Save Run List"));
    setModal(false);
    rLst = new QListWidget(this);
    rLst->setObjectName(QStringLiteral("RLst"));
    // Several names can be selected at once so Delete removes them together; Load uses only the
    // current item.
    rLst->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont big = rLst->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    rLst->setFont(big);
    // The filter on the list and on the name box lets eventFilter handle Enter, Escape and focus
    // there before the widgets do.
    rLst->installEventFilter(this);
    saveFrame = new QGroupBox(QStringLiteral("Save as..."), this);
    saveRlst = new QLineEdit(saveFrame);
    saveRlst->setObjectName(QStringLiteral("SaveRlst"));
    saveRlst->installEventFilter(this);
    auto* sl = new QHBoxLayout(saveFrame);
    sl->addWidget(saveRlst);
    btnLoad = new QPushButton(QStringLiteral("Load"), this);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnLoad->setObjectName(QStringLiteral("BtnLoad"));
    btnSave->setObjectName(QStringLiteral("BtnSave"));
    btnDelete->setObjectName(QStringLiteral("BtnDelete"));
    btnCancel->setObjectName(QStringLiteral("BtnCancel"));
    saveFrame->setObjectName(QStringLiteral("SaveFrame"));
    // No button becomes the dialog's default, so Enter is not routed to a button and is left to
    // keyPressEvent and the event filter.
    for (auto* b : {btnLoad, btnSave, btnDelete, btnCancel})
        b->setAutoDefault(false);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnSave); // same place: only one of the two shows
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(rLst, 1);
    left->addWidget(saveFrame);
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(left, 1);
    lay->addLayout(buttons);
    setFixedSize(360, 300);

    connect(rLst, &QListWidget::itemClicked, this, &RunListFileDialog::listClicked);
    // Both a click and a selection change run listClicked, so keyboard selection and Ctrl-click
    // deselection also update the buttons and the save name.
    connect(rLst, &QListWidget::itemSelectionChanged, this, &RunListFileDialog::listClicked);
    connect(rLst, &QListWidget::itemDoubleClicked, this,
            [this] { saveMode_ ? doSave() : doLoad(); });
    connect(btnLoad, &QPushButton::clicked, this, &RunListFileDialog::doLoad);
    connect(btnSave, &QPushButton::clicked, this, &RunListFileDialog::doSave);
    connect(btnDelete, &QPushButton::clicked, this, &RunListFileDialog::doDelete);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::hide);
}

void RunListFileDialog::open(bool saveMode) {
    saveMode_ = saveMode;
    // Load and Delete start disabled until something is selected again, and refresh() rereads the
    // names on every open, so files saved or deleted in the meantime show.
    btnLoad->setEnabled(false);
    btnDelete->setEnabled(false);
    refresh();
    btnLoad->setVisible(!saveMode);
    btnSave->setVisible(saveMode);
    saveFrame->setVisible(saveMode);
    if (saveMode) saveRlst->setText(ToQ(station_.List().LstName()));
    // The window is centred on the primary screen's available area on each open; without a primary
    // screen it stays where it was.
    if (auto* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    if (saveMode) {
        saveRlst->setFocus();
        saveRlst->selectAll();
    } else {
        rLst->setFocus();
    }
}

void RunListFileDialog::refresh() {
    rLst->clear();
    for (const auto& name : station_.List().Names())
        rLst->addItem(ToQ(name));
}

void RunListFileDialog::listClicked() {
    // In save mode, clicking a selected name copies it into the name box, so saving over an
    // existing file takes one click; a click that deselects leaves the box alone.
    if (saveMode_ && rLst->currentItem() && rLst->currentItem()->isSelected())
        saveRlst->setText(rLst->currentItem()->text());
    // With extended selection several rows may be selected; both buttons stay enabled as long as
    // at least one is.
    const bool any = !rLst->selectedItems().isEmpty();
    btnLoad->setEnabled(any);
    btnDelete->setEnabled(any);
}

void RunListFileDialog::doLoad() {
    if (!rLst->currentItem()) return;
    // Only the current item is loaded, not the whole selection, and the window stays open when
    // LoadNamed reports failure.
    if (station_.List().LoadNamed(FromQ(rLst->currentItem()->text()))) hide();
}

void RunListFileDialog::doSave() {
    // The typed text is passed as it stands; when SaveNamed reports failure the window stays open.
    if (station_.List().SaveNamed(FromQ(saveRlst->text()))) hide();
}

void RunListFileDialog::doDelete() {
    std::vector<std::string> names;
    for (auto* item : rLst->selectedItems())
        names.push_back(FromQ(item->text()));
    if (names.empty()) return; // Escape with nothing selected presses Delete too
    // All selected names go in one call; afterwards the list is reread with nothing selected, so
    // both buttons are disabled to match.
    station_.List().DeleteNamed(names);
    btnLoad->setEnabled(false);
    btnDelete->setEnabled(false);
    refresh();
}

bool RunListFileDialog::eventFilter(QObject* o, QEvent* e) {
    // The selection is made on a zero timer so that it runs after the line edit has handled the
    // focus event itself.
    if (e->type() == QEvent::FocusIn && o == saveRlst) {
        // The whole name is selected whenever the box gets the focus.
        QTimer::singleShot(0, saveRlst, &QLineEdit::selectAll);
    }
    if (e->type() == QEvent::KeyPress && o == rLst) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on the list saves or loads by mode, and returning true keeps the list from
            // handling the key itself.
            saveMode_ ? doSave() : doLoad();
            return true;
        }
        if (key == Qt::Key_Escape) {
            // Escape on the list only hides the window; it never reaches keyPressEvent, where
            // Escape presses Delete.
            hide();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void RunListFileDialog::keyPressEvent(QKeyEvent* e) {
    // "Delete" is the dialog's cancel button: Escape outside the file list presses it.
    if (e->key() == Qt::Key_Escape) {
        btnDelete->click();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter outside the list acts only in save mode; in load mode it is consumed and does
        // nothing.
        if (saveMode_) doSave();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kvn
