// The History page: the period's entries newest first, the finished counts, and the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"
#include "ui/history/HistoryPage.h"

namespace kvn::test {
namespace {

// Creates the single QApplication the widgets need, on the first call only. argc and argv are
// static because QApplication keeps referring to them.
void App() {
    static int argc = 1;
    static char name[] = "kvn_history_ui_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Each entry lasts 95 seconds. Only endings other than Finished get a line number, 42, which the
// list shows in column 6.
JobRecord Job(const std::string& program, const QDateTime& start, JobEnd how) {
    JobRecord j;
    j.program = program;
    j.field = 3;
    j.panelX = 600;
    j.panelY = 400;
    j.panelZ = 18;
    j.startSec = start.toSecsSinceEpoch();
    j.endSec = j.startSec + 95;
    j.end = how;
    if (how != JobEnd::Finished) j.line = 42;
    return j;
}

class HistoryPageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { App(); }
    // Appends five entries at or near today 09:00: one 40 days back, one yesterday and three
    // today. The page is shown only after they are appended.
    void SetUp() override {
        const QDateTime today(QDate::currentDate(), QTime(9, 0));
        for (const JobRecord& j : {Job("OLD", today.addDays(-40), JobEnd::Finished),
                                   Job("SHELF", today.addDays(-1), JobEnd::Finished),
                                   Job("SHELF", today, JobEnd::Finished),
                                   Job("DOOR, LEFT", today.addSecs(600), JobEnd::Stopped),
                                   Job("SHELF", today.addSecs(1200), JobEnd::Finished)})
            ASSERT_TRUE(history.Append(j));
        page.show();
    }
    // Finds a child by object name and fails the test when it is absent.
    template <class T> T* Find(const char* name) {
        T* w = page.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    static QString Cell(QTableWidget* t, int row, int col) {
        return t->item(row, col) ? t->item(row, col)->text() : QString();
    }

    // history is declared before page, which is built on it.
    ScratchDir dir{"historypage"};
    JobHistory history{dir.Dir() + kJobHistoryFile};
    HistoryPage page{history};
};

TEST_F(HistoryPageTest, ListsThePeriodNewestFirstWithFinishedCounts) {
    auto* list = Find<QTableWidget>("HistoryList");
    auto* counts = Find<QTableWidget>("HistoryCounts");
    // The default period is the last 30 days: "OLD" is outside it.
    ASSERT_EQ(list->rowCount(), 4);
    // Newest first: SHELF at 09:20, then DOOR at 09:10.
    EXPECT_EQ(Cell(list, 0, 3), QStringLiteral("SHELF"));
    EXPECT_EQ(Cell(list, 1, 3), QStringLiteral("DOOR, LEFT"));
    EXPECT_EQ(Cell(list, 1, 5), QStringLiteral("stopped"));
    EXPECT_EQ(Cell(list, 1, 6), QStringLiteral("42"));
    EXPECT_EQ(Cell(list, 1, 4), QStringLiteral("S"));
    ASSERT_EQ(counts->rowCount(), 2);
    EXPECT_EQ(Cell(counts, 0, 0), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(Cell(counts, 0, 1), QStringLiteral("SHELF"));
    // Today's SHELF has two finished entries and DOOR, being stopped, counts none; yesterday's
    // SHELF gives the second row.
    EXPECT_EQ(Cell(counts, 0, 2), QStringLiteral("2"));
    EXPECT_EQ(Cell(counts, 1, 2), QStringLiteral("1"));

    // Narrowing the period to today drops yesterday's entry from both tables at once.
    Find<QDateEdit>("HistoryFrom")->setDate(QDate::currentDate());
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(counts->rowCount(), 1);
}

TEST_F(HistoryPageTest, ExportWritesThePeriodAsCsv) {
    const std::string out = dir.Dir() + "export.csv";
    QString suggested;
    // Takes the place of the file dialog: it receives the suggested name and returns the path to
    // write, where an empty path means cancelled.
    page.SetExportChooser([&](const QString& s) {
        suggested = s;
        return QString::fromStdString(out);
    });
    Find<QDateEdit>("HistoryFrom")->setDate(QDate::currentDate());
    QTest::mouseClick(Find<QPushButton>("HistoryExport"), Qt::LeftButton);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".csv")));
    const auto text = ReadWholeFile(out);
    ASSERT_TRUE(text.has_value());
    const JobHistoryRead read = ParseJobHistory(*text);
    ASSERT_EQ(read.jobs.size(), 3u);
    EXPECT_EQ(read.jobs[1].program, "DOOR, LEFT");
    EXPECT_TRUE(Find<QLabel>("HistoryStatus")->text().startsWith(QStringLiteral("3 entries")));

    // A cancelled dialog writes nothing.
    page.SetExportChooser([](const QString&) { return QString(); });
    // Removes the first export, so a file found afterwards could only come from this click.
    std::remove(out.c_str());
    QTest::mouseClick(Find<QPushButton>("HistoryExport"), Qt::LeftButton);
    EXPECT_FALSE(FileExists(out));
}

TEST_F(HistoryPageTest, ShowsEntriesAppendedSinceItWasLastShown) {
    // Hiding and showing again rereads the history, giving the four entries in the period plus
    // NEW.
    page.hide();
    ASSERT_TRUE(history.Append(Job("NEW", QDateTime::currentDateTime(), JobEnd::Interrupted)));
    page.show();
    EXPECT_EQ(Find<QTableWidget>("HistoryList")->rowCount(), 5);
}

} // namespace
} // namespace kvn::test
