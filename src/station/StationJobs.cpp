// Entries as jobs: the station announces each entry that starts and ends, and every ended
// entry becomes a line of the job history in the home directory.
#include "config/Config.h"
#include "history/JobHistory.h"
#include "station/Station.h"
#include "compiler/CompilerSession.h"
#include "toolpath/CycleTime.h"

namespace kvn {

void Station::InitJobs() {
    jobs_.OnStarted([this](const JobRecord& job) { emit jobStarted(job); });
    jobs_.OnEnded([this](const JobRecord& job) { emit jobEnded(job); });
    // Connected first, so the line is on disk before anyone else hears of the end.
    connect(this, &Station::jobEnded, this, &Station::RecordJob);
}

JobHistory Station::History() const {
    return JobHistory(AppDir() + kJobHistoryFile);
}

void Station::RecordJob(const JobRecord& job) {
    if (AppDir().empty()) return;
    const JobHistory history = History();
    if (!history.Append(job))
        log_.CmpMsg("WAR The job history " + history.Path() + " could not be written.");
}

// Remaining time comes from the cycle-time estimate of the loaded compiled file.
std::vector<double> Station::EntryEstimate() const {
    return CumulativeLineSeconds(stream_.CompiledLines, compiler_->Machine(), loadingField_);
}

} // namespace kvn
