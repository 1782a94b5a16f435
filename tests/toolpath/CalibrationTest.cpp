// The estimate against the virtual controller set up as the demo home sets it up, running
// the demo programs and a long routing program as the station streams them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "support/ScratchDir.h"
#include "support/StreamProgram.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

namespace fs = std::filesystem;

const std::string kFunctions = std::string(KVN_DEMO_HOME) + "/functions/";

// A routed path of many short segments: a zigzag of 2 mm steps across the panel.
std::string LongRoutingProgram(int segments) {
    std::string text = "G71 X1800 Y600 Z38\n(LONG ROUTING)\nG88 X100 Y100 Z38 P5 T29 F8000\n";
    for (int i = 1; i <= segments; ++i) {
        const int row = i / 700, col = i % 700;
        const double x = 100 + (row % 2 ? 700 - col : col) * 2.0;
        const double y = 100 + row * 20 + (i % 2) * 2.0;
        text += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + "\n";
    }
    return text;
}

class CycleTimeCalibration : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = AppDir();
        SetAppDir(std::string(KVN_DEMO_HOME) + "/");
        session_.LoadMachine();
        settings_ = ReadMotionSettings(session_.Machine());
    }
    void TearDown() override { SetAppDir(previous_); }

    std::vector<std::string> Compile(const std::string& path, int field) {
        auto lines = session_.CompileLines(path, field);
        EXPECT_TRUE(lines) << path;
        std::vector<std::string> compiled{""};
        if (lines) compiled.insert(compiled.end(), lines->begin(), lines->end());
        return compiled;
    }
    double Estimate(const std::vector<std::string>& compiled, int field, const MotionSettings& s) {
        return EstimateCycleTime(ReadToolpath(compiled, session_.Machine(), field), s).total;
    }

    std::string previous_;
    CompileStatusLog log_;
    CompilerSession session_{log_};
    MotionSettings settings_;
};

TEST_F(CycleTimeCalibration, DemoProgramsWithinAFewPerCentOfTheVirtualController) {
    int runs = 0;
    for (const auto& e : fs::directory_iterator(fs::path(KVN_DEMO_HOME) / "programs")) {
        if (!e.is_regular_file() || e.path().has_extension()) continue;
        for (int field : {1, 8}) {
            const auto compiled = Compile(e.path().string(), field);
            const double estimate = Estimate(compiled, field, settings_);
            const double actual = test::StreamProgram(compiled, session_.Machine(), kFunctions);
            ASSERT_GT(actual, 0) << e.path();
            // bench_cycle_calibration prints every figure.
            EXPECT_NEAR(estimate / actual, 1, 0.05)
                << e.path().filename() << " field " << field << ": " << estimate << " s vs "
                << actual << " s";
            ++runs;
        }
    }
    EXPECT_GE(runs, 16);
}

TEST_F(CycleTimeCalibration, ALongRoutingProgramHoldsWhetherTheMotionOrTheStreamingBoundsIt) {
    const test::ScratchDir dir("kvn_calibration");
    const std::string path = dir.Dir() + "ROUTE";
    std::ofstream(path) << LongRoutingProgram(3000);
    const auto compiled = Compile(path, 1);
    ASSERT_GT(compiled.size(), 3000u);

    // The demo machine accelerates hard: these short segments run faster than 51 lines a
    // second can be sent, so the streaming bounds the run, and the estimate knows it.
    const double estimate = Estimate(compiled, 1, settings_);
    const double actual = test::StreamProgram(compiled, session_.Machine(), kFunctions);
    EXPECT_NEAR(estimate / actual, 1, 0.05) << estimate << " s vs " << actual << " s";
    EXPECT_GE(actual, (compiled.size() - 1) / 51.0 - 1) << "bounded by the streaming";

    // A machine set to accelerate gently: the motion bounds the run.
    MotionSettings gentle = settings_;
    for (double& a : gentle.acceleration)
        a = 2000;
    const double slowEstimate = Estimate(compiled, 1, gentle);
    const double slowActual = test::StreamProgram(compiled, session_.Machine(), kFunctions,
                                                  {"I119=.02 I219=.02 I319=.02"});
    EXPECT_NEAR(slowEstimate / slowActual, 1, 0.05)
        << slowEstimate << " s vs " << slowActual << " s";
    EXPECT_GT(slowActual, actual * 1.5) << "the motion, not the streaming, bounds it";
}

} // namespace
} // namespace kvn
