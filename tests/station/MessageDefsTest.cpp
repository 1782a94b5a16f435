/*
 * Checks two parsers. One reads a system-message definition, "word,half,bit,text", with the text
 * trimmed and empty input giving zeros. The other reads an I/O definitions file whose header sets
 * the input, output and message bases, and whose #define lines name message addresses.
 */
#include <gtest/gtest.h>

#include "station/MessageDefs.h"

using namespace kvn;

TEST(MessageDefs, SystemMessageDefinition) {
    auto d = ParseSystemMessageDef("1,2,10, X Homed ");
    EXPECT_EQ(d.word, 1);
    EXPECT_EQ(d.half, 2);
    EXPECT_EQ(d.bit, 10);
    EXPECT_EQ(d.text, "X Homed");
    d = ParseSystemMessageDef("");
    EXPECT_EQ(d.word, 0);
    EXPECT_EQ(d.text, "");
}

TEST(MessageDefs, IoDefinitions) {
    // Names are indexed by address minus the message base (M100 gives 0, M123 gives 23), and
    // underscores become spaces. Index 3 lands at column 1, row 4, and index 23 at column 4, row
    // 6.
    const std::string text = "#define IGNORED M100\r\n"
                             ";IO DEFS 3000,3100,100\r\n"
                             "; a comment\r\n"
                             "#define AIR_LOW M100\r\n"
                             "\n#define RESTART   M103  \r"
                             "#define BELOW M99\r\n"
                             "#define FAR M124\r\n"
                             "#define LAST M123\n"; // a line feed alone ends a line too
    const auto d = ParseIoDefinitions(text);
    EXPECT_EQ(d.inputBase, 3000);
    EXPECT_EQ(d.outputBase, 3100);
    EXPECT_EQ(d.messageBase, 100);
    EXPECT_EQ(d.names[0], "AIR LOW");
    EXPECT_EQ(d.names[3], "RESTART");
    EXPECT_EQ(d.names[23], "LAST");
    EXPECT_EQ(d.restartAddress, "M103");
    EXPECT_EQ(d.restartCol, 1);
    EXPECT_EQ(d.restartRow, 4);
    EXPECT_EQ(MsgCol(23), 4);
    EXPECT_EQ(MsgRow(23), 6);

    // Without a character before IO DEFS the header is not recognised, so the bases stay zero and
    // no restart entry is found.
    const auto none = ParseIoDefinitions("IO DEFS 1,2,3\r\n#define X M3\r\n");
    EXPECT_EQ(none.messageBase, 0) << "the header needs a character before IO DEFS";
    EXPECT_EQ(none.restartCol, 0);
}
