#include "history/JobHistory.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

#include "machine/Fields.h"
#include "platform/AppendFile.h"
#include "platform/AtomicFile.h"
#include "platform/GridFile.h"
#include "util/Numbers.h"

namespace kvn {

namespace {

constexpr int kColumns = 11;

// localtime and mktime consult the time zone on every call; a year of history would take
// a second to read. Every zone's offset is a multiple of a quarter of an hour and changes
// only at such a boundary, so within one quarter local time moves with the epoch.
constexpr std::int64_t kQuarter = 900;

std::tm LocalTm(std::int64_t epochSec) {
    thread_local std::int64_t cachedQuarter = INT64_MIN;
    thread_local std::tm cached{};
    std::int64_t quarter = epochSec / kQuarter;
    if (epochSec < 0 && epochSec % kQuarter != 0) --quarter;
    if (quarter != cachedQuarter) {
        const std::time_t t = static_cast<std::time_t>(quarter * kQuarter);
        const std::tm* tm = std::localtime(&t);
        cached = tm ? *tm : std::tm{};
        cachedQuarter = quarter;
    }
    std::tm tm = cached;
    const int into = static_cast<int>(epochSec - quarter * kQuarter);
    tm.tm_min += into / 60;
    tm.tm_sec += into % 60;
    if (tm.tm_sec >= 60) {
        tm.tm_sec -= 60;
        ++tm.tm_min;
    }
    return tm; // a quarter starts on a local quarter, so minutes stay within the hour
}

// The epoch of a local date and hour, the hour's first second.
std::optional<std::int64_t> LocalHourStart(int year, int month, int day, int hour) {
    thread_local int key[4] = {-1, -1, -1, -1};
    thread_local std::int64_t cached = 0;
    if (key[0] == year && key[1] == month && key[2] == day && key[3] == hour) return cached;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    key[0] = year;
    key[1] = month;
    key[2] = day;
    key[3] = hour;
    cached = static_cast<std::int64_t>(t);
    return cached;
}

std::string Number(double v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty()) return 0.0;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int> ParseDigits(const std::string& text, size_t at, size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int v = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    return v;
}

// Local date and time back to epoch seconds.
std::optional<std::int64_t> ParseLocal(const std::string& day, const std::string& time) {
    if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
    if (time.size() != 8 || time[2] != ':' || time[5] != ':') return std::nullopt;
    const auto y = ParseDigits(day, 0, 4), mo = ParseDigits(day, 5, 2), d = ParseDigits(day, 8, 2);
    const auto h = ParseDigits(time, 0, 2), mi = ParseDigits(time, 3, 2),
               s = ParseDigits(time, 6, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    if (*mo < 1 || *mo > 12 || *d < 1 || *d > 31 || *h > 23 || *mi > 59 || *s > 60)
        return std::nullopt;
    const auto hourStart = LocalHourStart(*y, *mo, *d, *h);
    if (!hourStart) return std::nullopt;
    return *hourStart + *mi * 60 + std::min(*s, 59);
}

std::optional<JobEnd> ParseEnd(const std::string& text) {
    for (JobEnd e :
         {JobEnd::Running, JobEnd::Finished, JobEnd::Stopped, JobEnd::Interrupted, JobEnd::Error})
        if (text == JobEndText(e)) return e;
    return std::nullopt;
}

// Texts go into one line of the file: line ends and other control bytes become blanks.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

std::vector<std::string> Cells(const JobRecord& job) {
    return {LocalDay(job.startSec),
            LocalTime(job.startSec),
            LocalTime(job.endSec),
            OneLine(job.program),
            ValidField(job.field) ? FieldInfoOf(job.field).code : "",
            Number(job.panelX),
            Number(job.panelY),
            Number(job.panelZ),
            JobEndText(job.end),
            job.line > 0 ? std::to_string(job.line) : "",
            OneLine(job.detail)};
}

std::optional<JobRecord> ParseRecord(const std::vector<std::string>& cells) {
    if (cells.size() != kColumns) return std::nullopt;
    JobRecord job;
    const auto start = ParseLocal(cells[0], cells[1]);
    auto end = ParseLocal(cells[0], cells[2]);
    if (!start || !end) return std::nullopt;
    if (*end < *start) *end += 24 * 3600; // ran past midnight
    job.startSec = *start;
    job.endSec = *end;
    job.program = cells[3];
    if (job.program.empty()) return std::nullopt;
    if (!cells[4].empty()) {
        const auto field = ParseField(cells[4]);
        if (!field) return std::nullopt;
        job.field = *field;
    }
    const auto x = ParseNumber(cells[5]), y = ParseNumber(cells[6]), z = ParseNumber(cells[7]);
    const auto how = ParseEnd(cells[8]);
    const auto line = ParseNumber(cells[9]);
    if (!x || !y || !z || !how || !line) return std::nullopt;
    job.panelX = *x;
    job.panelY = *y;
    job.panelZ = *z;
    job.end = *how;
    job.line = static_cast<int>(*line);
    job.detail = cells[10];
    return job;
}

// A history line names how the entry ended; only the record of an open entry says running.
std::optional<JobRecord> ParseClosedRecord(const std::vector<std::string>& cells) {
    auto job = ParseRecord(cells);
    if (job && job->end == JobEnd::Running) return std::nullopt;
    return job;
}

bool SameEntry(const JobRecord& a, const JobRecord& b) {
    return a.startSec == b.startSec && a.program == b.program && a.field == b.field;
}

} // namespace

std::string LocalDay(std::int64_t epochSec) {
    // Counting and choosing a period ask for the day of every record. Going back by the
    // time of day lands within the same day, and every day is at least 23 hours long, so
    // the day holds for that stretch whatever the clock changes do.
    thread_local std::int64_t from = 1, to = 0;
    thread_local std::string day;
    if (epochSec >= from && epochSec < to) return day;
    const std::tm tm = LocalTm(epochSec);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    day = buf;
    from = epochSec - (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
    to = from + 23 * 3600;
    return day;
}

std::string LocalTime(std::int64_t epochSec) {
    const std::tm tm = LocalTm(epochSec);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string JobHistoryHeading() {
    return "Date,Start,End,Program,Field,Length,Width,Thickness,Result,Line,Detail";
}

std::string JobHistoryLine(const JobRecord& job) {
    std::string line = FormatCsv({Cells(job)});
    line.pop_back(); // its line feed
    return line;
}

JobHistoryRead ParseJobHistory(const std::string& text) {
    JobHistoryRead out;
    size_t from = 0;
    bool first = true;
    while (from < text.size()) {
        const size_t nl = text.find('\n', from);
        // A last line without its line feed is a record a crash cut short.
        if (nl == std::string::npos) {
            ++out.skipped;
            break;
        }
        std::string line = text.substr(from, nl - from);
        from = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first && line == JobHistoryHeading()) {
            first = false;
            continue;
        }
        first = false;
        if (line.empty()) continue;
        std::optional<JobRecord> job;
        if (line.find('\0') == std::string::npos) {
            const auto rows = ParseCsv(line);
            if (rows.size() == 1) job = ParseClosedRecord(rows[0]);
        }
        if (job)
            out.jobs.push_back(std::move(*job));
        else
            ++out.skipped;
    }
    return out;
}

std::string JobHistory::OpenPath() const {
    return path_ + ".open";
}

bool JobHistory::Begin(const JobRecord& job) const {
    JobRecord open = job;
    open.end = JobEnd::Running;
    open.endSec = open.startSec;
    // The run-list row leads the line: the history has no column for it, the event has.
    return AppendLineDurable(OpenPath(), std::to_string(job.row) + "," + JobHistoryLine(open));
}

bool JobHistory::Append(const JobRecord& job) const {
    if (job.end == JobEnd::Running) return false;
    if (!AppendLineDurable(path_, JobHistoryLine(job), JobHistoryHeading())) return false;
    // Only one entry runs at a time, so its end closes whatever is open. A crash before the
    // removal leaves a start whose end is on disk already; LeftOpen passes over it.
    std::error_code ec;
    std::filesystem::remove(OpenPath(), ec);
    return true;
}

std::vector<JobRecord> JobHistory::LeftOpen(const std::string& detail) const {
    std::vector<JobRecord> open;
    const auto text = ReadWholeFile(OpenPath());
    if (!text) return open;
    size_t from = 0;
    while (from < text->size()) {
        const size_t nl = text->find('\n', from);
        if (nl == std::string::npos) break; // a start cut short went out before any line
        const std::string line = text->substr(from, nl - from);
        from = nl + 1;
        if (line.find('\0') != std::string::npos) continue;
        const auto rows = ParseCsv(line);
        if (rows.size() != 1 || rows[0].size() != kColumns + 1) continue;
        std::vector<std::string> cells(rows[0].begin() + 1, rows[0].end());
        auto job = ParseRecord(cells);
        if (!job || job->end != JobEnd::Running) continue;
        job->row = static_cast<int>(LeadNum(rows[0][0]));
        job->end = JobEnd::Interrupted;
        job->endSec = job->startSec; // when it ended is not known
        job->line = 0;
        job->detail = detail;
        open.push_back(std::move(*job));
    }
    if (open.empty()) return open;
    // Those whose end reached the history before the crash are closed already.
    const std::vector<JobRecord> closed = Read().jobs;
    std::erase_if(open, [&closed](const JobRecord& o) {
        return std::any_of(closed.rbegin(), closed.rend(),
                           [&o](const JobRecord& c) { return SameEntry(c, o); });
    });
    return open;
}

void JobHistory::ForgetOpen() const {
    std::error_code ec;
    std::filesystem::remove(OpenPath(), ec);
}

JobHistoryRead JobHistory::Read() const {
    const auto text = ReadWholeFile(path_);
    return text ? ParseJobHistory(*text) : JobHistoryRead{};
}

std::vector<FinishedCount> CountFinished(const std::vector<JobRecord>& jobs) {
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const JobRecord& j : jobs)
        if (j.end == JobEnd::Finished) ++counts[{LocalDay(j.startSec), j.program}];
    std::vector<FinishedCount> out;
    for (const auto& [key, n] : counts)
        out.push_back({key.first, key.second, n});
    std::stable_sort(out.begin(), out.end(),
                     [](const FinishedCount& a, const FinishedCount& b) { return a.day > b.day; });
    return out;
}

std::vector<JobRecord> JobsInPeriod(const std::vector<JobRecord>& jobs, const std::string& fromDay,
                                    const std::string& toDay) {
    std::vector<JobRecord> out;
    for (const JobRecord& j : jobs) {
        const std::string day = LocalDay(j.startSec);
        if (day >= fromDay && day <= toDay) out.push_back(j);
    }
    return out;
}

std::string ExportJobHistory(const std::vector<JobRecord>& jobs) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(jobs.size());
    for (const JobRecord& j : jobs)
        rows.push_back(Cells(j));
    return JobHistoryHeading() + "\n" + FormatCsv(rows);
}

} // namespace kvn
