// The operations a restart may begin at, read from compiled lines.
#include <gtest/gtest.h>

#include "station/EntryOperations.h"

namespace kvn {
namespace {

const std::vector<std::string> kLines = {
    "", // placeholder
    "",
    "P1= 3 M1",
    "P31=40",
    "G81U-113.0X42.0Y457.0Z-79.0A1",              // 4
    "G08U-103.0X-90.0Y400.0Z-69.0H30.0B1",        // 5
    "G88U-133.0X560.0Y370.0Z-102.0R6F6000S18B8",  // 6
    "G01X1036.0Y370.0Z-102.0",                    // 7
    "G02R 20X1056.0Y390.0Z-102.0",                // 8
    "G85U-120.0X10.0Y20.0Z-90.0Q300.0F2000B1",    // 9
    "G88.1U-143.0X960.0Y260.0Z-99.0P0R5F3000B32", // 10
    "G01X1060.0Y260.0Z-99.0F3000",                // 11
    "-END-",
};

TEST(EntryOperations, EachOperationFromItsFirstLineToItsLast) {
    const std::vector<EntryOperation> ops = ListOperations(kLines, MachineSetup{}, 3);
    struct Expected {
        int line, lastLine;
        const char* kind;
        double x, y;
    };
    const Expected expected[] = {
        {4, 4, "drilling", 42, 457}, {5, 5, "edge drilling", -90, 400}, {6, 8, "contour", 560, 370},
        {9, 9, "saw cut", 10, 20},   {10, 11, "contour", 960, 260},
    };
    ASSERT_EQ(ops.size(), std::size(expected));
    for (size_t i = 0; i < ops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ops[i].line, expected[i].line);
        EXPECT_EQ(ops[i].lastLine, expected[i].lastLine);
        EXPECT_EQ(ops[i].kind, expected[i].kind);
        EXPECT_DOUBLE_EQ(ops[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(ops[i].y, expected[i].y);
        EXPECT_EQ(ops[i].sourceLine, 0) << "not known without the compilation";
    }
    EXPECT_EQ(ops[0].tool, 1);
    EXPECT_EQ(ops[2].tool, 28);

    // The restart at the second contour keeps the lines that move nothing.
    EXPECT_EQ(RestartLines(kLines, 10), (std::vector<int>{1, 2, 3, 10, 11}));
    const std::string q = RestartQuestion(1, "DOOR", ops, 4);
    EXPECT_NE(q.find("Skipped: 4 operations, lines 4 to 9."), std::string::npos) << q;
    EXPECT_NE(q.find("Will run: the start-up lines, then 1 operation, lines 10 to 11."),
              std::string::npos)
        << q;

    const std::vector<int> source = {0, 0, 1, 3, 3, 7, 8, 8, 9, 12, 13};
    EXPECT_EQ(ListOperations(kLines, MachineSetup{}, 3, source)[2].sourceLine, 7);
}

} // namespace
} // namespace kvn
