// The job history file: durable appends, torn lines from a crash, counts and export.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "history/JobHistory.h"
#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"

namespace kvn {
namespace {

// Turns local calendar fields into Unix seconds with mktime under the current TZ. Months count
// from 1 and years are given in full, so At(2026, 3, 2, 9, 15, 7) fills tm_year 126 and tm_mon 2.
// A tm_isdst of -1 lets mktime decide whether daylight saving applies, so a call lands on the
// right instant on either side of a clock change.
std::int64_t At(int year, int month, int day, int hour, int minute, int second = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&tm));
}

// Fixes field 9 and a 600 x 400.5 x 18 panel so that tests vary only the name, the times and the
// ending; the .5 checks that a fractional figure survives a write and a read.
JobRecord Job(const std::string& program, std::int64_t start, std::int64_t end,
              JobEnd how = JobEnd::Finished) {
    JobRecord j;
    j.program = program;
    j.field = 9;
    j.panelX = 600;
    j.panelY = 400.5;
    j.panelZ = 18;
    j.startSec = start;
    j.endSec = end;
    j.end = how;
    return j;
}

// Binary mode keeps every byte as given, zeros and bare CRs included. The temporary stream flushes
// and closes at the end of the statement, before anything reads the file.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Members initialize in declaration order and each one uses the member above it, so dir, path and
// history must keep this order.
class JobHistoryFile : public ::testing::Test {
  protected:
    test::ScratchDir dir{"history"};
    std::string path = dir.Dir() + kJobHistoryFile;
    JobHistory history{path};
};

TEST_F(JobHistoryFile, RecordsComeBackAsWrittenUnderAHeading) {
    // The comma and quotes in the name test CSV quoting; the CR LF in the detail tests that a
    // record never spans two lines.
    JobRecord stopped = Job("DOOR, \"LEFT\".NC", At(2026, 3, 2, 9, 15, 7), At(2026, 3, 2, 9, 20, 0),
                            JobEnd::Stopped);
    stopped.line = 137;
    stopped.detail = "Stop pressed\r\nby the operator";
    const JobRecord records[] = {
        Job("SHELF", At(2026, 3, 2, 8, 0), At(2026, 3, 2, 8, 4, 30)),
        stopped,
        // Ran past midnight: the end time is on the next day.
        Job("BACK", At(2026, 3, 2, 23, 58), At(2026, 3, 3, 0, 3), JobEnd::Interrupted),
        Job("SIDE", At(2026, 3, 3, 7, 0), At(2026, 3, 3, 7, 1), JobEnd::Error),
    };
    for (const JobRecord& r : records)
        ASSERT_TRUE(history.Append(r));

    const std::string text = *ReadWholeFile(path);
    // The new file starts with the heading, and quotes inside a quoted field are doubled.
    EXPECT_EQ(text.substr(0, text.find('\n')), JobHistoryHeading());
    EXPECT_NE(text.find("\"DOOR, \"\"LEFT\"\".NC\""), std::string::npos);

    const JobHistoryRead read = history.Read();
    EXPECT_EQ(read.skipped, 0);
    ASSERT_EQ(read.jobs.size(), std::size(records));
    for (size_t i = 0; i < read.jobs.size(); ++i) {
        SCOPED_TRACE(records[i].program);
        const JobRecord& got = read.jobs[i];
        EXPECT_EQ(got.program, records[i].program);
        EXPECT_EQ(got.field, 9);
        EXPECT_DOUBLE_EQ(got.panelY, 400.5);
        EXPECT_EQ(got.startSec, records[i].startSec);
        EXPECT_EQ(got.endSec, records[i].endSec);
        EXPECT_EQ(got.end, records[i].end);
        EXPECT_EQ(got.line, records[i].line);
    }
    // The CR and the LF each become a blank, which gives the two spaces between the words.
    EXPECT_EQ(read.jobs[1].detail, "Stop pressed  by the operator");
    // Five line feeds: the heading and the four records, so the detail added none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
}

TEST_F(JobHistoryFile, RunningEntryIsNoHistoryLine) {
    // A Running record has no end to record: Append refuses it and does not even create the file
    // with its heading.
    EXPECT_FALSE(history.Append(Job("P", At(2026, 1, 5, 8, 0), 0, JobEnd::Running)));
    EXPECT_FALSE(FileExists(path));
}

// What a crash leaves between an entry's start and its end.
TEST_F(JobHistoryFile, AnEntryBegunAndNeverEndedComesBackOnceAsInterrupted) {
    JobRecord open = Job("DOOR, \"LEFT\"", At(2026, 1, 5, 8, 0), 0, JobEnd::Running);
    open.row = 4;
    // Begin writes the start to a separate file at OpenPath and leaves the history untouched.
    ASSERT_TRUE(history.Begin(open));
    EXPECT_TRUE(history.Read().jobs.empty()) << "a start is no history line";

    // LeftOpen turns each begun entry that has no end into an Interrupted record. The record
    // carries the given detail plus the start's figures and row, ready for Append.
    const std::vector<JobRecord> left = history.LeftOpen("The station ended");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].row, 4);
    EXPECT_EQ(left[0].program, open.program);
    EXPECT_EQ(left[0].field, 9);
    EXPECT_DOUBLE_EQ(left[0].panelY, 400.5);
    EXPECT_EQ(left[0].startSec, open.startSec);
    EXPECT_EQ(left[0].end, JobEnd::Interrupted);
    EXPECT_EQ(left[0].detail, "The station ended");

    // Recorded: closed, never offered again.
    ASSERT_TRUE(history.Append(left[0]));
    // Appending the end removed the start's file, so the entry is offered once and recorded once.
    EXPECT_FALSE(FileExists(history.OpenPath()));
    EXPECT_TRUE(history.LeftOpen("x").empty());
    ASSERT_EQ(history.Read().jobs.size(), 1u);
}

TEST_F(JobHistoryFile, AnEndOnDiskBeforeTheCrashIsNotRecordedTwice) {
    JobRecord job = Job("SHELF", At(2026, 1, 5, 8, 0), 0, JobEnd::Running);
    ASSERT_TRUE(history.Begin(job));
    // Keeps the start's bytes so that the crash state can be rebuilt after Append removes the
    // file.
    const std::string openText = *ReadWholeFile(history.OpenPath());
    job.end = JobEnd::Finished;
    job.endSec = job.startSec + 60;
    ASSERT_TRUE(history.Append(job));
    // The crash came between the end's append and the removal of the start.
    WriteText(history.OpenPath(), openText);
    // The history already holds this start's end, so LeftOpen offers nothing instead of a second,
    // Interrupted copy.
    EXPECT_TRUE(history.LeftOpen("The station ended").empty());

    // A start cut short by the crash (no line feed) is no entry: nothing of it went out.
    WriteText(history.OpenPath(), openText.substr(0, openText.size() - 5));
    EXPECT_TRUE(history.LeftOpen("The station ended").empty());
}

// A crash may cut the last record at any byte: the reader never takes the piece for a
// record, and the next append cuts it off instead of gluing its record to it.
TEST_F(JobHistoryFile, TornLastLineIsSkippedAndCutOffByTheNextAppend) {
    ASSERT_TRUE(history.Append(Job("FIRST", At(2026, 1, 5, 8, 0), At(2026, 1, 5, 8, 2))));
    const std::string whole = *ReadWholeFile(path);
    const std::string second =
        JobHistoryLine(Job("SECOND", At(2026, 1, 5, 9, 0), At(2026, 1, 5, 9, 2)));
    // Runs every cut from one byte up to the whole line without its feed. Each pass rewrites the
    // file, so the passes do not build on one another.
    for (size_t cut = 1; cut <= second.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteText(path, whole + second.substr(0, cut));
        JobHistoryRead read = history.Read();
        ASSERT_EQ(read.jobs.size(), 1u);
        EXPECT_EQ(read.skipped, 1);

        // After this append nothing is skipped and THIRD is the second record, so the fragment was
        // cut off rather than joined to THIRD's line.
        ASSERT_TRUE(history.Append(Job("THIRD", At(2026, 1, 5, 10, 0), At(2026, 1, 5, 10, 2))));
        read = history.Read();
        EXPECT_EQ(read.skipped, 0);
        ASSERT_EQ(read.jobs.size(), 2u);
        EXPECT_EQ(read.jobs[1].program, "THIRD");
    }
}

// Each bad line differs from a good one in one place. A good line has eleven columns and ends in
// the empty line and detail columns.
TEST(JobHistoryText, LinesThatAreNoRecordAreSkipped) {
    const std::string good = JobHistoryLine(Job("OK", At(2026, 1, 5, 8, 0), At(2026, 1, 5, 8, 2)));
    const std::string lines[] = {
        "2026-01-05,08:00:00,08:02:00,OK,FS,600,400,18,finished,",  // a column short
        "2026-01-05,08:00:00,08:02:00,OK,FS,600,400,18,done,,",     // unknown ending
        "2026-01-05,08:00:00,08:02:00,OK,XX,600,400,18,finished,,", // unknown field
        "2026-01-5,08:00:00,08:02:00,OK,FS,600,400,18,finished,,",  // broken date
    };
    std::string text = JobHistoryHeading() + "\n" + good + "\n";
    for (const std::string& l : lines)
        text += l + "\n";
    // Bytes a crash left unwritten read as zeros.
    using namespace std::string_literals;
    // The s suffix keeps the embedded zeros; a plain literal would end the string at the first
    // zero.
    text += "2026-01-05,08:00:00,08:02:00,OK,FS,60\0\0,400,18,finished,,\n"s;
    text += good + "\n";
    const JobHistoryRead read = ParseJobHistory(text);
    EXPECT_EQ(read.jobs.size(), 2u);
    // Four bad lines plus the line with zeros; the heading counts as neither a record nor a skip.
    EXPECT_EQ(read.skipped, static_cast<int>(std::size(lines)) + 1);
}

TEST(JobHistoryCounts, FinishedPanelsPerProgramAndDayNewestFirst) {
    const std::vector<JobRecord> jobs = {
        Job("B", At(2026, 1, 5, 8, 0), At(2026, 1, 5, 8, 1)),
        Job("A", At(2026, 1, 5, 9, 0), At(2026, 1, 5, 9, 1)),
        Job("B", At(2026, 1, 5, 10, 0), At(2026, 1, 5, 10, 1)),
        Job("B", At(2026, 1, 5, 11, 0), At(2026, 1, 5, 11, 1), JobEnd::Stopped),
        Job("A", At(2026, 1, 5, 12, 0), At(2026, 1, 5, 12, 1), JobEnd::Interrupted),
        Job("B", At(2026, 1, 6, 7, 0), At(2026, 1, 6, 7, 1)),
        Job("C", At(2026, 1, 6, 8, 0), At(2026, 1, 6, 8, 1), JobEnd::Error),
    };
    // Only Finished entries count. On the 5th, B has two (its Stopped entry is left out) and A has
    // one (its Interrupted entry is left out). C's Error on the 6th gives no row, which leaves
    // three rows, the newer day first.
    const std::vector<FinishedCount> counts = CountFinished(jobs);
    ASSERT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[0].day, "2026-01-06");
    EXPECT_EQ(counts[0].program, "B");
    EXPECT_EQ(counts[0].count, 1);
    EXPECT_EQ(counts[1].day, "2026-01-05");
    EXPECT_EQ(counts[1].program, "A");
    EXPECT_EQ(counts[1].count, 1);
    EXPECT_EQ(counts[2].program, "B");
    EXPECT_EQ(counts[2].count, 2);
}

TEST(JobHistoryExport, PeriodIncludesBothEndDaysAndQuotesProgramNames) {
    const std::vector<JobRecord> jobs = {
        Job("BEFORE", At(2026, 1, 4, 23, 59, 59), At(2026, 1, 5, 0, 1)),
        Job("FIRST", At(2026, 1, 5, 0, 0), At(2026, 1, 5, 0, 1)),
        Job("PANEL, 2", At(2026, 1, 6, 12, 0), At(2026, 1, 6, 12, 1), JobEnd::Stopped),
        Job("LAST", At(2026, 1, 7, 23, 59, 59), At(2026, 1, 8, 0, 2)),
        Job("AFTER", At(2026, 1, 8, 0, 0), At(2026, 1, 8, 0, 1)),
    };
    // The day comes from the start. BEFORE ends on the 5th but started on the 4th, so it is out;
    // LAST ends on the 8th but started on the 7th, so it is in.
    const std::vector<JobRecord> period = JobsInPeriod(jobs, "2026-01-05", "2026-01-07");
    ASSERT_EQ(period.size(), 3u);
    EXPECT_EQ(period.front().program, "FIRST");
    EXPECT_EQ(period.back().program, "LAST");

    const std::string csv = ExportJobHistory(period);
    // End times carry no date, so LAST's end shows 00:02:00. Field 9 is written FS, the ending is
    // in lower case, and the empty line and detail form the last two columns.
    EXPECT_EQ(csv, JobHistoryHeading() + "\n" +
                       "2026-01-05,00:00:00,00:01:00,FIRST,FS,600,400.5,18,finished,,\n"
                       "2026-01-06,12:00:00,12:01:00,\"PANEL, 2\",FS,600,400.5,18,stopped,,\n"
                       "2026-01-07,23:59:59,00:02:00,LAST,FS,600,400.5,18,finished,,\n");
    // What a spreadsheet exports can be read back.
    EXPECT_EQ(ParseJobHistory(csv).jobs.size(), 3u);
}

// Local dates and times are worked out with shortcuts around the time zone; across the days
// the clocks change they must still agree with the C library, and records read back.
TEST(JobHistoryLocalTime, AgreesWithTheCLibraryAcrossClockChanges) {
    // Copied at once, because setenv may overwrite the string that getenv returned.
    const char* before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    // The zones are one that changes by an hour in each half of the year, one whose change is half
    // an hour, and one with a quarter-hour offset. Each is applied with setenv, and tzset makes
    // the C library reread it.
    for (const char* zone : {"Europe/Berlin", "Australia/Lord_Howe", "Asia/Kathmandu"}) {
        SCOPED_TRACE(zone);
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Both changes of 2026 in the northern and the southern zones, minute by minute.
        for (std::int64_t day :
             {At(2026, 3, 28, 12, 0), At(2026, 10, 24, 12, 0), At(2026, 4, 4, 12, 0)}) {
            // At runs after tzset, so each window starts at local noon in the zone under test and
            // spans two days, including the night of a change. Steps of 433 seconds fall on
            // ever-different minutes and seconds, about 400 samples per window.
            for (std::int64_t t = day; t < day + 2 * 86400; t += 7 * 60 + 13) {
                const std::time_t tt = static_cast<std::time_t>(t);
                char want[32];
                std::strftime(want, sizeof want, "%Y-%m-%d %H:%M:%S", std::localtime(&tt));
                ASSERT_EQ(LocalDay(t) + " " + LocalTime(t), want) << t;
            }
        }
        // A record in the early hours of 29 March must read back to the same seconds, so turning
        // the written local day and time back into seconds must agree with the writer.
        const JobRecord job = Job("P", At(2026, 3, 29, 1, 59), At(2026, 3, 29, 3, 1));
        const JobHistoryRead read = ParseJobHistory(JobHistoryLine(job) + "\n");
        ASSERT_EQ(read.jobs.size(), 1u);
        EXPECT_EQ(read.jobs[0].startSec, job.startSec);
        EXPECT_EQ(read.jobs[0].endSec, job.endSec);
    }
    // Puts TZ back as it was found, unset if it was unset, and rereads it for the tests that
    // follow.
    if (before)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace kvn
