#pragma once
// The station without a window (korvane --headless): the same station, plant monitoring and
// plant jobs, its log on standard output, every question answered from KVN.INI.
#include <string>

namespace kvn {

struct HeadlessOptions {
    bool run = false; // start the home's run list once the station is up
};

// Runs until SIGTERM or SIGINT; the exit status of the program.
int RunHeadless(int argc, char** argv, const std::string& home, const HeadlessOptions& options);

} // namespace kvn
