/*
 * Fills a one-line strip under the run list from ProgressFigures: the program and field, the line
 * reached, a progress bar, elapsed and remaining time, and the feed override. With no active run
 * the strip reads "No run" and the rest is cleared. A waiting text takes the line figure's place
 * whether or not a run is active.
 */
#include "ui/runlist/ProgressStrip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "machine/Fields.h"
#include "station/RunProgress.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {
QLabel* StripLabel(const char* name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

ProgressStrip::ProgressStrip(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("ProgressStrip"));
    setFrameShape(QFrame::StyledPanel);
    program_ = StripLabel("ProgressProgram", this);
    line_ = StripLabel("ProgressLine", this);
    elapsed_ = StripLabel("ProgressElapsed", this);
    remaining_ = StripLabel("ProgressRemaining", this);
    feed_ = StripLabel("ProgressFeedOverride", this);
    waiting_ = StripLabel("ProgressWaiting", this);
    waiting_->setStyleSheet(QStringLiteral("color: rgb(160,0,0); font-weight: bold;"));
    waiting_->hide();
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar"));
    // The bar counts tenths of a percent.
    bar_->setRange(0, 1000);
    bar_->setMaximumHeight(16);
    bar_->setFormat(QString());
    program_->setMinimumWidth(150);
    line_->setMinimumWidth(170); // room for "Line 1234 of 5678 (from 1200)"
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 1, 6, 1);
    lay->addWidget(program_);
    lay->addWidget(waiting_, 3);
    lay->addWidget(line_);
    lay->addWidget(bar_, 1);
    lay->addWidget(elapsed_);
    lay->addWidget(remaining_);
    lay->addWidget(feed_);
    // Fixed at the height the layout asks for, so the strip never stretches in the page.
    setFixedHeight(sizeHint().height());
    Show(ProgressFigures{});
}

void ProgressStrip::Show(const ProgressFigures& f, const std::string& waiting) {
    // Waiting and the line figure share one place, and only one of them is visible.
    waiting_->setText(ToQ(waiting));
    waiting_->setVisible(!waiting.empty());
    line_->setVisible(waiting.empty());
    if (!f.active) {
        program_->setText(QStringLiteral("No run"));
        line_->clear();
        bar_->setValue(0);
        bar_->setFormat(QString());
        elapsed_->clear();
        remaining_->clear();
        feed_->clear();
        return;
    }
    // The field is named only when ValidField accepts it.
    const QString field = ValidField(f.field) ? QStringLiteral(" field ") +
                                                    QString::fromLatin1(FieldInfoOf(f.field).code)
                                              : QString();
    program_->setText(FileNameToQ(f.program) + field);
    QString line = QStringLiteral("Line %1 of %2").arg(f.line).arg(f.lines);
    if (f.resumedAt > 0) line += QStringLiteral(" (from %1)").arg(f.resumedAt);
    line_->setText(line);
    feed_->setText(QStringLiteral("Feed %1 %").arg(f.feedOverride));
    // Away from 100 % the operator should see it at a glance.
    feed_->setStyleSheet(f.feedOverride == 100 ? QString()
                                               : QStringLiteral("color: rgb(160,0,0); "
                                                                "font-weight: bold;"));
    // Rounded to tenths: 42.37 % gives 423.7 + 0.5, which is cut to 424, while the text shows 42
    // %.
    bar_->setValue(static_cast<int>(f.percent * 10 + 0.5));
    bar_->setFormat(QStringLiteral("%1 %").arg(static_cast<int>(f.percent)));
    elapsed_->setText(QStringLiteral("Elapsed ") + ToQ(DurationText(f.elapsedSec)));
    // remainingSec is optional, and without a value the label shows a dash.
    remaining_->setText(f.remainingSec
                            ? QStringLiteral("Remaining ") + ToQ(DurationText(*f.remainingSec))
                            : QStringLiteral("Remaining -"));
}

} // namespace kvn
