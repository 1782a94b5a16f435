/*
 * Keeps the record of the job running on the station. EntryLoaded opens it and starts the
 * progress, Taken and Pending feed the progress, and ProgramDone or EndJob closes the record and
 * passes it to the end callback. The clocks can be replaced; by default steady time is seconds as
 * a double and wall time is whole seconds since the epoch.
 */
#include "station/JobTracker.h"

#include <chrono>
#include <string>

#include "language/ProgramHeader.h"
#include "util/Numbers.h"

namespace kvn {

std::string ResumeNote(int line) {
    return "resumed at line " + std::to_string(line);
}

int CompiledLineCount(const std::vector<std::string>& lines) {
    int n = 0;
    for (size_t i = 1; i < lines.size() && lines[i] != "-END-"; ++i)
        ++n;
    return n;
}

JobTracker::JobTracker() {
    SetClocks(nullptr, nullptr);
}

void JobTracker::SetClocks(SteadyClock steady, WallClock wall) {
    using namespace std::chrono;
    steady_ = steady ? std::move(steady) : SteadyClock([] {
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    });
    wall_ = wall ? std::move(wall) : WallClock([] {
        return static_cast<std::int64_t>(
            duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    });
}

void JobTracker::EntryLoaded(int row, const std::string& program, const std::string& source,
                             int field, const std::vector<std::string>& compiledLines,
                             std::vector<double> estimate, int resumedAt) {
    // A job still open is closed as interrupted before the new record is made, without ending the
    // progress.
    if (job_) EndJob(JobEnd::Interrupted, "Loaded again before it finished", true);
    JobRecord job;
    job.row = row;
    job.program = program;
    job.field = field;
    const ProgramHeader header = ReadProgramHeader(source, HeaderReader::RunList);
    // The panel sizes are only filled in when the header can be read.
    if (header.ok) {
        job.panelX = LeadNum(header.length);
        job.panelY = LeadNum(header.width);
        job.panelZ = LeadNum(header.thickness);
    }
    job.startSec = wall_();
    // The note is kept apart so that EndJob can put it ahead of the end detail.
    resumeNote_ = resumedAt > 0 ? ResumeNote(resumedAt) : std::string();
    job.detail = resumeNote_;
    job_ = job;
    progress_.BeginEntry(row, program, field, CompiledLineCount(compiledLines), std::move(estimate),
                         steady_());
    progress_.ResumedAt(resumedAt);
    if (started_) started_(*job_);
}

void JobTracker::Taken(int line) {
    progress_.Taken(line);
}

void JobTracker::Pending(int lines) {
    progress_.Pending(lines, steady_());
}

void JobTracker::ProgramDone() {
    if (!job_) return;
    progress_.Finished(steady_());
    // The record leaves job_ before the callback runs, so the callback sees no open job.
    JobRecord job = std::move(*job_);
    job_.reset();
    job.end = JobEnd::Finished;
    job.endSec = wall_();
    if (ended_) ended_(job);
}

void JobTracker::EndJob(JobEnd how, const std::string& detail, bool keepProgress) {
    if (job_) {
        JobRecord job = std::move(*job_);
        job_.reset();
        job.end = how;
        job.endSec = wall_();
        job.line = progress_.Figures(steady_()).line;
        job.detail = resumeNote_.empty() || detail.empty() ? resumeNote_ + detail
                                                           : resumeNote_ + "; " + detail;
        if (ended_) ended_(job);
    }
    // Without keepProgress the progress ends even when no job was open.
    if (!keepProgress) progress_.End();
}

} // namespace kvn
