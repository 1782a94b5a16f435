/*
 * Checks how the T word of a statement is read. SpindleList pulls the spindle numbers out of the
 * statement and rewrites its commas in place. SpindleMask turns such a list into mask words, and
 * ReadToolWord checks the tool against a tool table and logs a warning when it is unknown or
 * unused.
 */
#include <gtest/gtest.h>

#include "compiler/ToolWord.h"
#include "log/CompileStatusLog.h"

namespace kvn {
namespace {

TEST(ToolWord, SpindleLists) {
    // In the expected lists, T01-05 widens to each two-digit spindle from 01 to 05, T0105-03
    // counts down from 05 to 03, and a statement with no T word gives an empty list.
    struct Case {
        const char* statement;
        const char* list;
    } cases[] = {
        {"G81 T5", "5"},
        {"G81 T12", "12"},
        {"G81 T1,2,3", "010203"},
        {"G81 T1,2-4", "0102"},
        {"G81 T0105", "05"},
        {"G81 T01-05", "0102030405"},
        {"G81 T123", "3"},
        {"G81 T0105-03", "050403"},
        {"G81 X1", ""},
        // Blanks around the number are not part of it.
        {"G81 T12 F5", "12"},
        {"G81 T 0105", "05"},
        {"G81 T0101-05 F3000", "0102030405"},
    };
    for (const auto& c : cases) {
        std::string s = c.statement;
        EXPECT_EQ(SpindleList(s), c.list) << c.statement;
    }
}

TEST(ToolWord, CommasBecomeTsInTheStatement) {
    std::string s = "G81 T1,2 X5";
    SpindleList(s);
    EXPECT_EQ(s, "G81 T1T2 X5");
}

TEST(ToolWord, MaskWords) {
    // Each letter holds 24 spindles as bits: 01, 02 and 03 give 1+2+4 = 7, spindle 5 gives 16, 25
    // is the first bit of B, 24 and 49 give A8388608 (2^23) and C1, and 97 lies past D, so no word
    // is written.
    EXPECT_EQ(SpindleMask("010203"), "A7");
    EXPECT_EQ(SpindleMask("25"), "B1");
    EXPECT_EQ(SpindleMask("2449"), "A8388608C1");
    EXPECT_EQ(SpindleMask("73"), "D1");
    EXPECT_EQ(SpindleMask("97"), "");
    EXPECT_EQ(SpindleMask("0101"), "A2"); // listed twice, added twice
    EXPECT_EQ(SpindleMask("5"), "A16");
}

TEST(ToolWord, ChecksAgainstTheTable) {
    // Tools 1 to 20 get kind 1 and tool 3 gets kind 0, so T3 is reported as not used, while T97
    // lies past the table and is reported as not on the machine.
    ToolTable tools(21);
    for (size_t i = 1; i < 21; ++i)
        tools[i].ToolKind = 1;
    tools[3].ToolKind = 0;
    CompileStatusLog log;
    struct Case {
        const char* statement;
        int tool;
        const char* text;
        const char* message;
    } cases[] = {
        {"G81 T97", 0, "", "   WARNING: Tool # 97 not on machine.\n"},
        {"G81 T3", 0, "A4", "   WARNING: Tool # 3 not used.\n"},
        {"G81 X1", 0, "", "   WARNING: Tool # 0 not used.\n"},
        {"G81 T12 F5", 12, "A2048", ""},
    };
    for (const auto& c : cases) {
        // Emptying the log before each case makes its text hold only that case's warnings.
        log.Write("");
        std::string s = c.statement;
        const ToolWord w = ReadToolWord(s, tools, log);
        EXPECT_EQ(w.tool, c.tool) << c.statement;
        EXPECT_EQ(w.text, c.text) << c.statement;
        EXPECT_EQ(log.Text(), c.message) << c.statement;
    }
}

} // namespace
} // namespace kvn
