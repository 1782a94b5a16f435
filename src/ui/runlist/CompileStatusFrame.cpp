/*
 * Shows the compilation status log in a read-only box laid over the run-list frame. The log's
 * changed hook calls sync, which recolours the box, appends to or replaces its text, and shows or
 * hides the frame as the log says. A double click on the text hides the log and emits hidden.
 */
#include "ui/runlist/CompileStatusFrame.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "log/CompileStatusLog.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

CompileStatusFrame::CompileStatusFrame(CompileStatusLog& log, QWidget* anchor, QWidget* parent)
    : QGroupBox(QStringLiteral("Compilation Status"), parent), log_(log), anchor_(anchor),
      msgCmp_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("FrameCmp"));
    msgCmp_->setObjectName(QStringLiteral("MsgCmp"));
    msgCmp_->setReadOnly(true);
    // The box is small and an alarm names the entry and the line: wrap, so that it reads whole.
    msgCmp_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    msgCmp_->viewport()->installEventFilter(this);
    setAutoFillBackground(true); // it covers the run-list frame, caption included
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 2, 4, 4);
    lay->addWidget(msgCmp_);
    hide();
    sync();
    log_.SetChangedHook([this] { sync(); });
}

CompileStatusFrame::~CompileStatusFrame() {
    // The hook captures this, so it is cleared before the frame goes away.
    log_.SetChangedHook({});
}

void CompileStatusFrame::sync() {
    const int colour = static_cast<int>(log_.Background());
    // The palette is set only when the colour differs from the one last set.
    if (colour != shownColour_) {
        shownColour_ = colour;
        QColor c(192, 192, 192);
        if (log_.Background() == CompileStatusLog::Colour::Yellow) c = QColor(255, 255, 0);
        if (log_.Background() == CompileStatusLog::Colour::Red) c = QColor(255, 0, 0);
        QPalette p = msgCmp_->palette();
        p.setColor(QPalette::Base, c);
        p.setColor(QPalette::Text, Qt::black);
        msgCmp_->setPalette(p);
    }
    const std::string& text = log_.Text();
    if (text != shownText_) {
        // Messages only ever append; keep the view at the newest line.
        if (text.size() > shownText_.size() &&
            text.compare(0, shownText_.size(), shownText_) == 0) {
            // When the new text starts with the shown one, only the tail is inserted: shown "A"
            // and new "AB" inserts "B". Any other change replaces the whole text.
            msgCmp_->moveCursor(QTextCursor::End);
            msgCmp_->insertPlainText(ToQ(text.substr(shownText_.size())));
        } else {
            msgCmp_->setPlainText(ToQ(text));
        }
        shownText_ = text;
        msgCmp_->verticalScrollBar()->setValue(msgCmp_->verticalScrollBar()->maximum());
    }
    if (log_.Shown() && !isVisible()) {
        // The frame takes the anchor's geometry before it shows, and it is raised so that it sits
        // over the anchor.
        if (anchor_) setGeometry(anchor_->geometry());
        show();
        raise();
    } else if (!log_.Shown() && isVisible()) {
        hide();
    }
}

bool CompileStatusFrame::eventFilter(QObject* o, QEvent* e) {
    // The filter is installed on the viewport, where the text box's mouse events land. Returning
    // true keeps the double click from reaching the box.
    if (o == msgCmp_->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        log_.Hide();
        sync();
        emit hidden();
        return true;
    }
    return QGroupBox::eventFilter(o, e);
}

} // namespace kvn
