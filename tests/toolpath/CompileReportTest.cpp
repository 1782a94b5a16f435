#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "compiler/CompilerSession.h"
#include "config/Config.h"
#include "log/CompileStatusLog.h"
#include "support/ScratchDir.h"
#include "toolpath/CompileReport.h"

namespace kvn {
namespace {

class CompileReport : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = AppDir();
        SetAppDir(std::string(KVN_DEMO_HOME) + "/");
        session_.LoadMachine();
        SetAppDir(dir_.Dir()); // no change stamp: compiled files stay current
    }
    void TearDown() override { SetAppDir(previous_); }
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
    AttachCompileReport(session_);
    const std::string inside = Program("INSIDE", "G71 X600 Y400 Z18\r\nG81 X10 Y10 Z5 T1\r\n");
    ASSERT_TRUE(session_.CompileProgram(inside, 1));
    EXPECT_NE(log_.Text().find("   Estimated cycle time: 0 min "), std::string::npos)
        << log_.Text();
    EXPECT_EQ(log_.Background(), CompileStatusLog::Colour::Gray) << "the estimate is no warning";
    EXPECT_TRUE(CheckCompiledTravel(inside, 1, session_.Machine()).empty());
    const auto review = ReviewCompiled(inside, 1, session_.Machine());
    ASSERT_TRUE(review);
    EXPECT_GT(review->seconds, 1.5) << "a tool change at least";
    EXPECT_FALSE(ReviewCompiled(inside, 2, session_.Machine())) << "not compiled";

    // The groove ends at X 6310 on field 1, beyond the demo's X travel of 5900.
    const std::string rail =
        Program("RAIL", "G71 X6000 Y300 Z18\r\nG85 X0 Y150 Z4 Q6000 T27\r\n");
    ASSERT_TRUE(session_.CompileProgram(rail, 1));
    EXPECT_NE(log_.Text().find("   WARNING: RAIL line 3 leaves the travel of X: 6310.0 beyond "
                               "5900.0"),
              std::string::npos)
        << log_.Text();
    EXPECT_EQ(log_.Background(), CompileStatusLog::Colour::Red);
    const auto findings = CheckCompiledTravel(rail, 1, session_.Machine());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].axis, 'X');
}

} // namespace
} // namespace kvn
