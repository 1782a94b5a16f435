#pragma once
// The "History" page of the System tab: the entries run in a chosen period (newest first),
// the finished panels per program and day, and "Export..." of the period as CSV.
#include <QDate>
#include <QWidget>

#include <functional>
#include <vector>

#include "history/JobHistory.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace kvn {

class HistoryPage : public QWidget {
    Q_OBJECT
  public:
    explicit HistoryPage(JobHistory history, QWidget* parent = nullptr);

    // Reads the file again (the page does so whenever it shows).
    void Reload();
    // Where "Export..." writes; a save-file dialog unless replaced (tests). An empty name
    // cancels.
    void SetExportChooser(std::function<QString(const QString& suggested)> chooser) {
        chooser_ = std::move(chooser);
    }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ShowPeriod();
    void Export();
    std::vector<JobRecord> PeriodJobs() const;

    JobHistory history_;
    std::vector<JobRecord> jobs_;
    std::function<QString(const QString&)> chooser_;
    QDateEdit* from_;
    QDateEdit* to_;
    QTableWidget* list_;
    QTableWidget* counts_;
    QPushButton* export_;
    QLabel* status_;
    QDate shownOn_ = QDate::currentDate();
};

} // namespace kvn
