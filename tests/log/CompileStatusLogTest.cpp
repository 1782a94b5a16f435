/*
 * Exercises CompileStatusLog through Write. A colour name or GrayIfNotRed, in any case, changes
 * only the background. An empty text clears the log to gray, and any other text is added as a line
 * and shows the log. The hook test checks what runs after each Write.
 */
#include "log/CompileStatusLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvn {
namespace {

using Colour = CompileStatusLog::Colour;

TEST(CompileStatusLog, CompilationRunEndsGrayUnlessAWarningWasLogged) {
    CompileStatusLog log;
    EXPECT_FALSE(log.Shown());
    // An empty text clears the log. The keyword after it still sets yellow, and the log stays
    // hidden until real text arrives.
    log.Write("");
    log.Write("yellow");
    EXPECT_EQ(log.Background(), Colour::Yellow);
    EXPECT_FALSE(log.Shown()); // keywords do not show the log
    EXPECT_EQ(log.Text(), "");
    log.Write("Compiling P1.NC");
    EXPECT_TRUE(log.Shown());
    EXPECT_EQ(log.Background(), Colour::Yellow);
    // GrayIfNotRed turns a yellow background gray, but it leaves a red background red, as checked
    // further down.
    log.Write("GrayIfNotRed");
    EXPECT_EQ(log.Background(), Colour::Gray);

    log.Write("YELLOW");
    log.Write("   WARNING: Tool #12 not found");
    EXPECT_EQ(log.Background(), Colour::Red);
    log.Write("GrayIfNotRed");
    EXPECT_EQ(log.Background(), Colour::Red);
    log.Write("gray");
    EXPECT_EQ(log.Background(), Colour::Gray);
    EXPECT_EQ(log.Text(), "Compiling P1.NC\n   WARNING: Tool #12 not found\n");
}

TEST(CompileStatusLog, WarOnlyInCapitals) {
    CompileStatusLog log;
    log.Write("warning in lower case");
    log.Write("Warning");
    EXPECT_EQ(log.Background(), Colour::Gray);
    // SOFTWARE holds WAR in capitals, so it turns the background red just as the WARNING line did.
    log.Write("SOFTWARE");
    EXPECT_EQ(log.Background(), Colour::Red);
    log.Write("red ");
    EXPECT_EQ(log.Text(), "warning in lower case\nWarning\nSOFTWARE\nred \n"); // not a keyword
}

TEST(CompileStatusLog, EmptyTextClearsButKeepsTheFrameShown) {
    CompileStatusLog log;
    log.Write("a");
    log.Write("Red");
    log.Write("");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(log.Background(), Colour::Gray);
    EXPECT_TRUE(log.Shown());
    log.Hide();
    EXPECT_FALSE(log.Shown());
}

// Each Write, keyword or not, runs the changed hook before the pump hook. Only logged lines reach
// the message hook.
TEST(CompileStatusLog, HooksRunAfterEveryCall) {
    CompileStatusLog log;
    int pumps = 0, changes = 0;
    std::vector<std::string> messages;
    log.SetPumpHook([&] {
        ++pumps;
        EXPECT_EQ(changes, pumps); // the change is visible before events run
    });
    log.SetChangedHook([&] { ++changes; });
    log.SetMessageHook([&](const std::string& m) { messages.push_back(m); });
    for (const char* t : {"", "YELLOW", "one", "GRAYIFNOTRED", "two"})
        log.Write(t);
    EXPECT_EQ(pumps, 5);
    EXPECT_EQ(messages, (std::vector<std::string>{"one", "two"}));
}

} // namespace
} // namespace kvn
