// Statements that hold many G words read each word of the statement once; what they compile
// to, warnings included, is what the word-by-word reading gave.
#include "CompilerFixture.h"

namespace kvn {
namespace {

// Ends every line with a bar, so {"a","b"} becomes "a|b|"; two strokes printed on one output line
// therefore show with no bar between them, as in the first case.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines)
        s += l + "|";
    return s;
}

// Adds nothing to CompilerFixture; it only gives these tests their suite name.
struct LongLine : CompilerFixture {};

TEST_F(LongLine, SeveralGWordsOnOneStatementCompileAsBefore) {
    // Each case gives the field passed to Run, the one statement compiled after the fixed G71
    // header, the expected output lines as Joined writes them, and the exact log text.
    const struct {
        int field;
        const char* statement;
        const char* lines;
        const char* log;
    } cases[] = {
        {3, "G81 X1 Y1 Z1 T1 G81 X2 Y2 Z1 T1",
         "P31=40|G81U-18.0X1.0Y1.0Z-17.0A2G81U-18.0X1.0Y1.0Z-17.0A2|", ""},
        {3, "G81 X5 Y5 Z3 T1,7 G81 X6 Y6 Z3 T1",
         "P31=40|G81U-18.0X5.0Y5.0Z-15.0A66G81U-18.0X5.0Y5.0Z-15.0A66|", ""},
        {3, "G81 X5 Y5 Z3 T12 G81 T12 F5000", "P31=40|",
         "   WARNING: Tool # 12 not on machine.\n   WARNING: Tool # 0 is incorrect type for "
         "Verticle Drilling.\n   WARNING: Tool # 12 not on machine.\n   WARNING: Tool # 0 is "
         "incorrect type for Verticle Drilling.\n"},
        {9, "G185 X10 Y37 Z13 I80 K32 T1 G185 X10 I50 K16 T1",
         "P31=40|G81U-18.0X10.0Y37.0Z-5.0A2|G81U-18.0X42.0Y37.0Z-5.0A2|G81U-18.0X74.0Y37.0Z-5.0A2|"
         "G81U-18.0X74.0Y37.0Z-5.0A2|",
         ""},
        {3, "G183 X10 Y20 Z5 I200 T01-05 G183 X10 I100 T01,03",
         "P31=40|G81U-18.0X10.0Y20.0Z-13.0A6|G81U-18.0X74.0Y20.0Z-13.0A6|G81U-18.0X138.0Y20.0Z-13."
         "0A1|G81U-18.0X138.0Y20.0Z-13.0A1|",
         ""},
        {3, "G88 X50 Y50 Z6 T3 F6000 S18000 G1 X100 G1 Y100 G88 T9",
         "P31=40|G88U-18.0X50.0Y50.0Z-12.0F6000S18A260|G01X50.0Y50.0Z-12.0F6000|G01X50.0Y50.0Z-12."
         "0F6000G88U-18.0X50.0Y50.0Z-12.0F6000S18A260|",
         ""},
        {3, "G71 X600 Y400 Z18 F16 G70 X10 Y5 Z1", "P31=40|P31=40P31=40|", ""},
        {3, "G81 X10 Y20 Z5 P1 T2 G81 X30 P1 T2 G81 P2 T2,1",
         "P31=40|G08U-18.0X10.0Y-150.0Z-13.0H20.0A7G08U-18.0X10.0Y-150.0Z-13.0H20.0A7G08U-18.0X10."
         "0Y-150.0Z-13.0H20.0A7|",
         ""},
        {9, "G85 X0 Y50 Z4 Q300 T5 G85 X0 Y80 Q200 T9 G86 T5",
         "P31=40|G86U-18.0X0.0Y50.0Z-14.0Q300.0A288G85U-18.0X0.0Y50.0Z-14.0Q300.0A288G85U-18.0X0."
         "0Y50.0Z-14.0Q300.0A288|",
         ""},
    };
    for (const auto& c : cases) {
        // Resetting the log, the variables, S and the router face before each case keeps one
        // statement's state from reaching the next; in every case the output Z is the word's Z
        // less the header's 18, so Z1 gives Z-17.0 and Z13 gives Z-5.0.
        log.Write("");
        vars = ProgVars();
        vars['S'] = 18;
        routerFace = 0;
        EXPECT_EQ(Joined(Run(c.field, {"G71 X600 Y400 Z18", c.statement})), c.lines) << c.statement;
        EXPECT_EQ(log.Text(), c.log) << c.statement;
    }
}

} // namespace
} // namespace kvn
