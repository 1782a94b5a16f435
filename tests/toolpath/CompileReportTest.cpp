/*
 * Tests the compile report attached to a compiler session on the demo home's machine: the estimate
 * line and travel warnings it writes to the status log, and the findings of CheckCompiledTravel
 * and ReviewCompiled. Each test loads the demo machine, then points the application directory at
 * its own scratch directory, where it writes and compiles programs; TearDown restores the previous
 * directory. The last two tests copy every demo program there, check that none leaves its panel,
 * and compare the streamed review with the toolpath model's placement check and cycle-time
 * estimate.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "support/ScratchDir.h"
#include "toolpath/CompileReport.h"
#include "toolpath/CycleTime.h"
#include "toolpath/Toolpath.h"

namespace kvn {
namespace {

class CompileReport : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = AppDir();
        SetAppDir(std::string(KVN_DEMO_HOME) + "/");
        // The machine must be loaded while the application directory is still the demo home.
        session_.LoadMachine();
        SetAppDir(dir_.Dir()); // no change stamp: compiled files stay current
    }
    void TearDown() override { SetAppDir(previous_); }
    // Written in binary mode, so the \r\n line endings reach the compiler exactly as given.
    std::string Program(const std::string& name, const std::string& text) {
        const std::string path = dir_.Dir() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    test::ScratchDir dir_{"kvn_report"};
    std::string previous_;
    CompileStatusLog log_;
    CompilerSession session_{log_};
};

TEST_F(CompileReport, EstimateIsAPlainLineAndTravelFindingsAreWarnings) {
    // The log checks below depend on the report being attached before the first compile.
    AttachCompileReport(session_);
    const std::string inside = Program("INSIDE", "G71 X600 Y400 Z18\r\nG81 X10 Y10 Z5 T1\r\n");
    ASSERT_TRUE(session_.CompileProgram(inside, 1));
    // A single drilling cycle takes under a minute.
    EXPECT_NE(log_.Text().find("   Estimated cycle time: 0 min "), std::string::npos)
        << log_.Text();
    EXPECT_EQ(log_.Background(), CompileStatusLog::Colour::Gray) << "the estimate is no warning";
    EXPECT_TRUE(CheckCompiledTravel(inside, 1, session_.Machine()).empty());
    const auto review = ReviewCompiled(inside, 1, session_.Machine());
    ASSERT_TRUE(review);
    EXPECT_GT(review->seconds, 1.5) << "a tool change at least";
    // Field 2 was never compiled for this program, so there is nothing to review.
    EXPECT_FALSE(ReviewCompiled(inside, 2, session_.Machine())) << "not compiled";

    // The groove ends at X 6310 on field 1, beyond the demo's X travel of 5900.
    const std::string rail = Program("RAIL", "G71 X6000 Y300 Z18\r\nG85 X0 Y150 Z4 Q6000 T27\r\n");
    ASSERT_TRUE(session_.CompileProgram(rail, 1));
    // Named by the program's line; the compiled line goes with the compiled text.
    EXPECT_NE(log_.Text().find("   WARNING: RAIL line 2 leaves the travel of X: 6310.0 beyond "
                               "5900.0 (compiled line 3: G85"),
              std::string::npos)
        << log_.Text();
    // A travel warning turns the log background red.
    EXPECT_EQ(log_.Background(), CompileStatusLog::Colour::Red);
    const auto findings = CheckCompiledTravel(rail, 1, session_.Machine());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].axis, 'X');
}

// Incremental points are written as they stand, whatever the field: the panel check finds the
// one that misses the panel on a plain, a mirrored and a front field, and names its line.
TEST_F(CompileReport, AnIncrementalPointOffThePanelIsFoundOnEveryFieldKind) {
    AttachCompileReport(session_);
    const std::string row = Program("ROW", "G71 X600 Y400 Z18\r\n(ROW)\r\nG81 T1 Z5 X100 Y100\r\n"
                                           "G91\r\nG81 T1 X32 Y0\r\nG90\r\n");
    for (int field : {1, 2, 7, 8}) {
        log_.Write("");
        ASSERT_TRUE(session_.CompileProgram(row, field)) << field;
        EXPECT_NE(log_.Text().find("   WARNING: ROW line 5 lies off the panel in "),
                  std::string::npos)
            << field << "\n"
            << log_.Text();
        EXPECT_EQ(log_.Text().find("ROW line 3 "), std::string::npos) << field << "\n"
                                                                      << log_.Text();
        const auto review = ReviewCompiled(row, field, session_.Machine());
        ASSERT_TRUE(review) << field;
        ASSERT_FALSE(review->findings.empty()) << field;
        // Checks that the finding the review reports first is a panel finding.
        EXPECT_EQ(review->findings[0].kind, FindingKind::Panel) << field;
    }
}

TEST_F(CompileReport, DemoProgramsStayOnTheirPanels) {
    for (const auto& entry : std::filesystem::directory_iterator(KVN_DEMO_HOME "/programs")) {
        if (!entry.is_regular_file()) continue;
        // Each demo program is copied byte for byte into the scratch directory and compiled from
        // there.
        const std::string copy = Program(entry.path().filename().string(), [&] {
            std::ifstream in(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        for (bool compensation : {false, true}) {
            // The flag is set on the loaded machine itself, so every program is compiled both
            // without and with compensation.
            session_.Machine().compensation = compensation;
            for (int field : {1, 2, 7, 8}) {
                ASSERT_TRUE(session_.CompileProgram(copy, field)) << copy;
                // OVERHANG leaves the travel on purpose; none of them leaves its panel, also
                // not LINEBORE's rows of spindles on the mirrored fields 2 and 8.
                for (const auto& f : CheckCompiledTravel(copy, field, session_.Machine()))
                    if (f.kind == FindingKind::Panel)
                        ADD_FAILURE() << TravelFindingText(entry.path().filename().string(), f)
                                      << " on field " << field;
            }
        }
    }
}

// The review streams the compiled file and keeps no moves; it finds what the toolpath model
// finds and estimates the same time, for every demo program.
TEST_F(CompileReport, TheStreamedReviewIsTheModelsReview) {
    for (const auto& entry : std::filesystem::directory_iterator(KVN_DEMO_HOME "/programs")) {
        if (!entry.is_regular_file()) continue;
        const std::string copy = Program(entry.path().filename().string(), [&] {
            std::ifstream in(entry.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }());
        for (int field : {1, 8}) {
            ASSERT_TRUE(session_.CompileProgram(copy, field)) << copy;
            const MachineSetup& m = session_.Machine();
            // The model is built from the compiled file of this field and placed on its panel
            // before CheckPlacement, which gives the reference findings.
            auto model = LoadToolpath(copy, field, m);
            ASSERT_TRUE(model);
            PlacePanel(m, copy, *model);
            const auto expected = CheckPlacement(*model, m);
            const auto review = ReviewCompiled(copy, field, m);
            ASSERT_TRUE(review);
            // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the streamed review
            // must reach the same total as the model's estimate.
            EXPECT_DOUBLE_EQ(review->seconds,
                             EstimateCycleTime(*model, ReadMotionSettings(m)).total)
                << copy;
            // Findings are compared pairwise by index, so both lists must come in the same order.
            ASSERT_EQ(review->findings.size(), expected.size()) << copy << " " << field;
            for (size_t i = 0; i < expected.size(); ++i) {
                const TravelFinding &a = review->findings[i], &b = expected[i];
                EXPECT_EQ(a.kind, b.kind) << copy;
                EXPECT_EQ(a.line, b.line) << copy;
                EXPECT_EQ(a.axis, b.axis) << copy;
                EXPECT_DOUBLE_EQ(a.value, b.value) << copy;
                EXPECT_DOUBLE_EQ(a.limit, b.limit) << copy;
                EXPECT_EQ(a.text, b.text) << copy;
            }
        }
    }
}

} // namespace
} // namespace kvn
