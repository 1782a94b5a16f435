/*
 * Shows the job records of a JobHistory for a chosen range of days, together with finished counts
 * per program and day, and exports that range to CSV. The records are read into jobs_ only by
 * Reload, which showEvent calls every time the page appears. Date edits and export work on that
 * cache and do not read the file again. ShowPeriod and Export both get their rows through
 * PeriodJobs, so the tables and the CSV always cover the same entries.
 */
#include "ui/history/HistoryPage.h"

#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

#include "machine/Fields.h"
#include "platform/AtomicFile.h"
#include "ui/widgets/Controls.h"
#include "ui/widgets/Latin1.h"

namespace kvn {

namespace {

// Day bounds go to JobsInPeriod as text in year-month-day order with fixed widths, so plain string
// order matches date order.
std::string DayText(const QDate& d) {
    return FromQ(d.toString(QStringLiteral("yyyy-MM-dd")));
}

// The table starts with no rows and one column per heading. It is read-only, selects whole rows
// and hides row numbers, and its last column takes any spare width.
QTableWidget* Table(const char* name, const QStringList& headings, QWidget* parent) {
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(20);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The program cell holds a file name.
void SetRow(QTableWidget* t, int row, const std::vector<std::string>& cells, size_t programCol) {
    // setItem hands the new item to the table and replaces any item already in that cell, so
    // refilling needs no clearing first.
    for (size_t c = 0; c < cells.size(); ++c)
        t->setItem(row, int(c),
                   new QTableWidgetItem(c == programCol ? FileNameToQ(cells[c]) : ToQ(cells[c])));
}

// The value is rounded to two decimals and trailing zeros are dropped, then a bare point. For
// example 12.50 gives "12.5" and 3.00 gives "3". For 10.00 the zero loop stops at the point, so
// "10" keeps its own zero.
std::string Size(double v) {
    QString s = QString::number(v, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return FromQ(s);
}

} // namespace

HistoryPage::HistoryPage(JobHistory history, QWidget* parent)
    : QWidget(parent), history_(std::move(history)) {
    setObjectName(QStringLiteral("HistoryPage"));
    auto* period = new QGroupBox(QStringLiteral("Period"), this);
    // The default range is the 30 days up to and including today.
    from_ = new QDateEdit(QDate::currentDate().addDays(-30), period);
    from_->setObjectName(QStringLiteral("HistoryFrom"));
    to_ = new QDateEdit(QDate::currentDate(), period);
    to_->setObjectName(QStringLiteral("HistoryTo"));
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    export_ = Button("Export...", "HistoryExport", period);
    status_ = new QLabel(period);
    status_->setObjectName(QStringLiteral("HistoryStatus"));
    auto* pl = new QHBoxLayout(period);
    pl->addWidget(new QLabel(QStringLiteral("From"), period));
    pl->addWidget(from_);
    pl->addWidget(new QLabel(QStringLiteral("to"), period));
    pl->addWidget(to_);
    pl->addWidget(export_);
    // The stretch factor gives the status text all the width the other controls leave.
    pl->addWidget(status_, 1);

    list_ =
        Table("HistoryList",
              {QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("End"),
               QStringLiteral("Program"), QStringLiteral("Field"), QStringLiteral("Result"),
               QStringLiteral("Line"), QStringLiteral("Length (X)"), QStringLiteral("Width (Y)"),
               QStringLiteral("Thick (Z)"), QStringLiteral("Detail")},
              this);
    counts_ = Table("HistoryCounts",
                    {QStringLiteral("Date"), QStringLiteral("Program"), QStringLiteral("Finished")},
                    this);
    auto* countsFrame = new QGroupBox(QStringLiteral("Finished panels per program and day"), this);
    counts_->setParent(countsFrame);
    auto* cl = new QVBoxLayout(countsFrame);
    cl->setContentsMargins(2, 2, 2, 2);
    cl->addWidget(counts_);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(period);
    // The job list gets three parts of the height for every two given to the counts frame.
    lay->addWidget(list_, 3);
    lay->addWidget(countsFrame, 2);

    // A date change only filters the cached jobs_ again. It does not read the file.
    connect(from_, &QDateEdit::dateChanged, this, [this] { ShowPeriod(); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { ShowPeriod(); });
    connect(export_, &QPushButton::clicked, this, [this] { Export(); });
}

void HistoryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A period that ended today goes on ending today after midnight.
    const QDate today = QDate::currentDate();
    // The end date moves only if it still equals the day the page was last shown and that day has
    // passed. An end date the user chose is kept. The signal is blocked because Reload below
    // redraws anyway.
    if (to_->date() == shownOn_ && shownOn_ != today) {
        const QSignalBlocker block(to_);
        to_->setDate(today);
    }
    shownOn_ = today;
    Reload();
}

void HistoryPage::Reload() {
    // jobs_ is replaced as a whole by whatever Read returns.
    jobs_ = history_.Read().jobs;
    ShowPeriod();
}

std::vector<JobRecord> HistoryPage::PeriodJobs() const {
    return JobsInPeriod(jobs_, DayText(from_->date()), DayText(to_->date()));
}

void HistoryPage::ShowPeriod() {
    const std::vector<JobRecord> jobs = PeriodJobs();
    list_->setRowCount(int(jobs.size()));
    for (size_t i = 0; i < jobs.size(); ++i) {
        // The records are walked from the back, so with 3 records row 0 gets jobs[2] and row 2
        // gets jobs[0].
        const JobRecord& j = jobs[jobs.size() - 1 - i]; // newest first
        // An invalid field gives an empty code, and a line of 0 or less gives an empty cell. The 3
        // passed last is the index of the "Program" column.
        SetRow(list_, int(i),
               {LocalDay(j.startSec), LocalTime(j.startSec), LocalTime(j.endSec), j.program,
                ValidField(j.field) ? FieldInfoOf(j.field).code : "", JobEndText(j.end),
                j.line > 0 ? std::to_string(j.line) : "", Size(j.panelX), Size(j.panelY),
                Size(j.panelZ), j.detail},
               3);
    }
    // The counts come from the same filtered jobs, so they total just the shown range. Their
    // program column is index 1.
    const std::vector<FinishedCount> counts = CountFinished(jobs);
    counts_->setRowCount(int(counts.size()));
    for (size_t i = 0; i < counts.size(); ++i)
        SetRow(counts_, int(i), {counts[i].day, counts[i].program, std::to_string(counts[i].count)},
               1);
    list_->resizeColumnsToContents();
    counts_->resizeColumnsToContents();
}

void HistoryPage::Export() {
    // The suggested name carries both bounds as yyyyMMdd.
    const QString suggested = QStringLiteral("JobHistory_%1_%2.csv")
                                  .arg(from_->date().toString(QStringLiteral("yyyyMMdd")),
                                       to_->date().toString(QStringLiteral("yyyyMMdd")));
    // A chooser set by SetExportChooser is used in place of the dialog. Either one returning an
    // empty name cancels with no message.
    const QString file =
        chooser_ ? chooser_(suggested)
                 : QFileDialog::getSaveFileName(this, QStringLiteral("Export history"), suggested,
                                                QStringLiteral("CSV files (*.csv)"));
    if (file.isEmpty()) return;
    // The rows are taken from the cache again, not from the table, and the message counts these
    // records.
    const std::vector<JobRecord> jobs = PeriodJobs();
    if (WriteFileAtomic(file.toLocal8Bit().toStdString(), ExportJobHistory(jobs)))
        status_->setText(QStringLiteral("%1 entries exported to %2").arg(jobs.size()).arg(file));
    else
        status_->setText(QStringLiteral("Could not write %1").arg(file));
}

} // namespace kvn
