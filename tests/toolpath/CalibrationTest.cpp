// The estimate against the virtual controller running the demo programs as the station
// streams them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "support/StreamProgram.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

TEST(CycleTimeCalibration, DemoProgramsWithinTenPerCentOfTheVirtualController) {
    const std::string previous = AppDir();
    SetAppDir(std::string(KVN_DEMO_HOME) + "/");
    CompileStatusLog log;
    CompilerSession session(log);
    session.LoadMachine();
    const MotionSettings settings = ReadMotionSettings(session.Machine());
    int runs = 0;
    for (const auto& e : fs::directory_iterator(fs::path(KVN_DEMO_HOME) / "programs")) {
        if (!e.is_regular_file() || e.path().has_extension()) continue;
        for (int field : {1, 8}) {
            auto lines = session.CompileLines(e.path().string(), field);
            ASSERT_TRUE(lines) << e.path();
            std::vector<std::string> compiled{""};
            compiled.insert(compiled.end(), lines->begin(), lines->end());
            const double estimate =
                EstimateCycleTime(ReadToolpath(compiled, session.Machine(), field), settings)
                    .total;
            const double actual = test::StreamProgram(compiled, session.Machine(), settings);
            ASSERT_GT(actual, 0) << e.path();
            EXPECT_NEAR(estimate / actual, 1, 0.10)
                << e.path().filename() << " field " << field << ": " << estimate << " s vs "
                << actual << " s";
            ++runs;
        }
    }
    SetAppDir(previous);
    EXPECT_GE(runs, 16);
}

} // namespace
} // namespace kvn
