#pragma once
// The job history: every run-list entry run, one line each in "JobHistory.csv" in the home
// directory (date, start and end time, program, field, panel sizes, how it ended, the line
// reached and the alarm). A spreadsheet opens the file as it is.
#include <cstdint>
#include <string>
#include <vector>

#include "history/JobRecord.h"

namespace kvn {

inline constexpr const char* kJobHistoryFile = "JobHistory.csv";

// A local calendar day as "YYYY-MM-DD": such texts sort in time order.
std::string LocalDay(std::int64_t epochSec);
// "HH:MM:SS", local time.
std::string LocalTime(std::int64_t epochSec);

// The heading and one record as CSV lines (without line end); text is quoted where needed.
std::string JobHistoryHeading();
std::string JobHistoryLine(const JobRecord& job);

struct JobHistoryRead {
    std::vector<JobRecord> jobs; // in file order
    int skipped = 0;             // lines that are not a whole record (a torn line of a crash)
};

// Parses the file's text; the heading and lines that are not whole records are passed over.
JobHistoryRead ParseJobHistory(const std::string& text);

class JobHistory {
  public:
    explicit JobHistory(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }
    // An entry starts: its record goes durably to the file of open entries (the history's
    // name followed by ".open") before its first line goes to the controller, so that a crash
    // cannot lose it. False when that file could not be written.
    bool Begin(const JobRecord& job) const;
    // Appends one record durably (see AppendLineDurable) and closes the open entry; false
    // when the file could not be written. A record still running is not a history line and
    // is refused.
    bool Append(const JobRecord& job) const;
    // The entries a crash or a power cut left open (begun, never appended), as interrupted
    // records with the given detail and their start as end (when they ended is not known).
    std::vector<JobRecord> LeftOpen(const std::string& detail) const;
    // Drops the file of open entries once they are recorded.
    void ForgetOpen() const;
    std::string OpenPath() const;
    // A missing file is an empty history.
    JobHistoryRead Read() const;

  private:
    std::string path_;
};

// Finished panels of one program on one day.
struct FinishedCount {
    std::string day; // LocalDay of the start
    std::string program;
    int count = 0;
};
// Newest day first, programs by name within a day.
std::vector<FinishedCount> CountFinished(const std::vector<JobRecord>& jobs);

// The records that started on the days from..to (LocalDay texts, both included).
std::vector<JobRecord> JobsInPeriod(const std::vector<JobRecord>& jobs, const std::string& fromDay,
                                    const std::string& toDay);
// The heading and the records as a CSV text, each line ended with a line feed.
std::string ExportJobHistory(const std::vector<JobRecord>& jobs);

} // namespace kvn
