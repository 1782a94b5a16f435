#pragma once
// One run-list entry as it ran: what the job history appends and what plant monitoring
// publishes when an entry starts and ends.
#include <cstdint>
#include <string>

namespace kvn {

enum class JobEnd { Running, Finished, Stopped, Interrupted, Error };

inline const char* JobEndText(JobEnd end) {
    switch (end) {
    case JobEnd::Running:
        return "running";
    case JobEnd::Finished:
        return "finished";
    case JobEnd::Stopped:
        return "stopped";
    case JobEnd::Interrupted:
        return "interrupted";
    case JobEnd::Error:
        return "error";
    }
    return "";
}

struct JobRecord {
    int row = 0;                               // run-list row
    std::string program;                       // as the run list names it
    int field = 0;                             // field code 1..12
    double panelX = 0, panelY = 0, panelZ = 0; // panel sizes of the program header
    std::int64_t startSec = 0, endSec = 0;     // seconds since the epoch; endSec 0 while running
    JobEnd end = JobEnd::Running;
    int line = 0;       // compiled line reached when the entry did not finish (0 unknown)
    std::string detail; // the alarm when it ended on a fault
};

} // namespace kvn
