/*
 * Builds the two lamp panels around grid views that share one read-only style from MakeLampView.
 * The machine panel stacks its lamp grid and an off-line notice in one QStackedLayout, so exactly
 * one of them shows at a time; setOffline switches that stack and offline reads it. The lamps are
 * added first, so a new panel shows them until setOffline(true) is called.
 */
#include "controller/ui/MessagePanels.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "widgets/GridView.h"

namespace kvn {

// Headers, editing, selection, focus and scroll bars are all turned off, and rows and columns
// stretch so the grid fills the panel.
void MakeLampView(GridView* view) {
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setShowGrid(false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Every row shares the height there is: a row below the edge would hide a lit lamp (an
    // emergency stop among them) without a sign that it is lit, as no scroll bar shows.
    view->verticalHeader()->setMinimumSectionSize(1);
    // Columns get the same floor, so a narrow panel shrinks every column instead of pushing one
    // out of view.
    view->horizontalHeader()->setMinimumSectionSize(1);
    // The panel's own ground: yellow (on) and navy (off) lamp texts both read on it.
    view->gridModel().setBackOverride(QColor(150, 150, 150));
    view->clearSelection();
}

SystemMessagesPanel::SystemMessagesPanel(Grid& grid, QWidget* parent)
    : QGroupBox(QStringLiteral("System Messages"), parent) {
    setObjectName(QStringLiteral("FrameSys"));
    msgSys = new GridView(grid, this);
    msgSys->setObjectName(QStringLiteral("MsgSys"));
    MakeLampView(msgSys);
    // The system lamps use a bold form of the view's font, while the machine lamps keep the plain
    // one.
    QFont f = msgSys->font();
    f.setBold(true);
    msgSys->setFont(f);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 4);
    lay->addWidget(msgSys);
}

MachineMessagesPanel::MachineMessagesPanel(Grid& grid, QWidget* parent)
    : QGroupBox(QStringLiteral(" Machine Messages "), parent) {
    setObjectName(QStringLiteral("FrameMsgs"));
    msgs = new GridView(grid, this);
    msgs->setObjectName(QStringLiteral("Msgs"));
    MakeLampView(msgs);
    msgLabel = new QLabel(QStringLiteral("Machine Controller Off Line"), this);
    msgLabel->setObjectName(QStringLiteral("MsgLabel"));
    msgLabel->setAlignment(Qt::AlignCenter);
    msgLabel->setAutoFillBackground(true);
    QPalette p = msgLabel->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    msgLabel->setPalette(p);
    QFont f = msgLabel->font();
    f.setBold(true);
    // The notice is drawn at twice the label's point size.
    f.setPointSizeF(f.pointSizeF() * 2);
    msgLabel->setFont(f);
    // The stack sits in a holder widget of its own, which the group box's vertical layout then
    // contains.
    auto* holder = new QWidget(this);
    stack_ = new QStackedLayout(holder);
    stack_->addWidget(msgs);
    stack_->addWidget(msgLabel);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 4);
    lay->addWidget(holder);
}

void MachineMessagesPanel::setOffline(bool offline) {
    stack_->setCurrentWidget(offline ? static_cast<QWidget*>(msgLabel) : msgs);
}

// Reads the stack rather than a stored flag, so the answer follows whichever widget is current.
bool MachineMessagesPanel::offline() const { return stack_->currentWidget() == msgLabel; }

} // namespace kvn
