/*
 * Builds the two lamp panels over grids owned by the status poll, and refreshes them on every
 * messagesChanged signal from the poll. Each panel wraps a GridView built over the poll's grid and
 * styled by MakeLampView. The machine panel also puts its lamp grid and an off-line notice in one
 * QStackedLayout, so only one of the two shows at a time. Each sync redraws the lamps first and
 * then picks between them and the notice from the poll's MsgsVisible.
 */
#include "ui/controller/MessagePanels.h"

#include <QHeaderView>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "station/StatusPoll.h"
#include "ui/widgets/GridView.h"

namespace kvn {

// Both headers stretch their sections, so the rows and columns always fill the view exactly. With
// the scroll bars off, every cell has to fit inside the view.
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
    // A minimum of 1 for columns too lets a narrow panel squeeze its columns below the header's
    // default minimum instead of pushing some past the edge.
    view->horizontalHeader()->setMinimumSectionSize(1);
    // The panel's own ground: yellow (on) and navy (off) lamp texts both read on it.
    view->gridModel().setBackOverride(QColor(150, 150, 150));
    view->clearSelection();
}

// The view is built over the poll's own MsgSys grid, so sync only redraws what the poll already
// changed. The lamp text is made bold.
SystemMessagesPanel::SystemMessagesPanel(StatusPoll& poll, QWidget* parent)
    : QGroupBox(QStringLiteral("System Messages"), parent) {
    Grid& grid = poll.MsgSys();
    setObjectName(QStringLiteral("FrameSys"));
    msgSys_ = new GridView(grid, this);
    msgSys_->setObjectName(QStringLiteral("MsgSys"));
    MakeLampView(msgSys_);
    QFont f = msgSys_->font();
    f.setBold(true);
    msgSys_->setFont(f);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 4);
    lay->addWidget(msgSys_);
    connect(&poll, &StatusPoll::messagesChanged, this, &SystemMessagesPanel::sync);
}

void SystemMessagesPanel::sync() {
    msgSys_->sync();
}

MachineMessagesPanel::MachineMessagesPanel(StatusPoll& poll, QWidget* parent)
    : QGroupBox(QStringLiteral(" Machine Messages "), parent), poll_(poll) {
    Grid& grid = poll.Msgs();
    setObjectName(QStringLiteral("FrameMsgs"));
    msgs_ = new GridView(grid, this);
    msgs_->setObjectName(QStringLiteral("Msgs"));
    MakeLampView(msgs_);
    msgLabel_ = new QLabel(QStringLiteral("Machine Controller Off Line"), this);
    msgLabel_->setObjectName(QStringLiteral("MsgLabel"));
    msgLabel_->setAlignment(Qt::AlignCenter);
    msgLabel_->setAutoFillBackground(true);
    QPalette p = msgLabel_->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    msgLabel_->setPalette(p);
    QFont f = msgLabel_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 2);
    msgLabel_->setFont(f);
    // A QStackedLayout needs a widget of its own, so the holder carries it and sits in the group
    // box's layout. The grid is added first, so it is the page shown until the first sync chooses.
    auto* holder = new QWidget(this);
    stack_ = new QStackedLayout(holder);
    stack_->addWidget(msgs_);
    stack_->addWidget(msgLabel_);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 4);
    lay->addWidget(holder);
    connect(&poll, &StatusPoll::messagesChanged, this, &MachineMessagesPanel::sync);
}

// The lamps are redrawn before the choice, so they are already current when they become visible
// again.
void MachineMessagesPanel::sync() {
    msgs_->sync();
    setOffline(!poll_.MsgsVisible());
}

void MachineMessagesPanel::setOffline(bool offline) {
    // The two operands have different pointer types, so one is cast to QWidget* to give the
    // conditional a common type.
    stack_->setCurrentWidget(offline ? static_cast<QWidget*>(msgLabel_) : msgs_);
}

// This is read back from the stack rather than from a flag, so it always matches what is on
// screen.
bool MachineMessagesPanel::offline() const {
    return stack_->currentWidget() == msgLabel_;
}

} // namespace kvn
