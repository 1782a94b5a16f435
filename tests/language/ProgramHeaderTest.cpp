/*
 * Checks ReadProgramHeader against a table of small program files, each written to a temporary
 * directory and read with either the Plain or the RunList reader. Every case says whether a header
 * is expected and, only when one is, the length, width, thickness and description texts it must
 * give. One further test covers a missing file and a directory.
 */
#include "language/ProgramHeader.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

// name becomes the test's suffix; the four texts are compared only when ok is true.
struct HeaderCase {
    const char* name;
    const char* file;
    HeaderReader reader;
    bool ok;
    const char* length;
    const char* width;
    const char* thickness;
    const char* description;
};

class ProgramHeaderTable : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ProgramHeaderTable, Reads) {
    const HeaderCase& c = GetParam();
    test::TempDir dir;
    const ProgramHeader h = ReadProgramHeader(dir.Write("P.NC", c.file), c.reader);
    EXPECT_EQ(h.ok, c.ok);
    if (!c.ok) return;
    EXPECT_EQ(h.length, c.length);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.thickness, c.thickness);
    EXPECT_EQ(h.description, c.description);
}

constexpr auto Plain = HeaderReader::Plain;
constexpr auto RunList = HeaderReader::RunList;

// As the cases show, the sizes come from the first non-blank line, G71 or G70 in either letter
// case. The blanks after each value are kept, and Z takes the rest of the line. The next line
// gives the description. Only RunList skips comment lines and cuts off ; comments.
INSTANTIATE_TEST_SUITE_P(
    Headers, ProgramHeaderTable,
    ::testing::Values(
        HeaderCase{"compact", "G71X600Y400Z18\r\n(SIDE PANEL)\r\nG81\r\n", Plain, true, "600",
                   "400", "18", "SIDE PANEL"},
        HeaderCase{"indentedLowerCaseAfterBlanks", "\r\n   \r\n   g71x600y400z18\r\n(Side)\r\n",
                   Plain, true, "600", "400", "18", "Side"},
        HeaderCase{"blanksBetweenWords", "G71 X600 Y400 Z18\n( A )\n", Plain, true, "600 ", "400 ",
                   "18", " A "},
        HeaderCase{"inches", "G70X23.5Y15Z.75F1\n(x)\n", Plain, true, "23.5", "15", ".75F1", "x"},
        HeaderCase{"descriptionWithoutParentheses", "G71X1Y2Z3\nno parentheses\n", Plain, true, "1",
                   "2", "3", ""},
        HeaderCase{"otherHeader", "G90X600Y400Z18\n(x)\n", Plain, false, "", "", "", ""},
        HeaderCase{"descriptionFirst", "(x)\nG71X600Y400Z18\n", Plain, false, "", "", "", ""},
        HeaderCase{"noDescriptionLine", "G71X600Y400Z18\n\n  \n", Plain, false, "", "", "", ""},
        HeaderCase{"empty", "", Plain, false, "", "", "", ""},
        HeaderCase{"commentFirstPlain", ";note\nG71X600Y400Z18\n(x)\n", Plain, false, "", "", "",
                   ""},
        HeaderCase{"commentFirstRunList", ";note\nG71X600Y400Z18\n(x)\n", RunList, true, "600",
                   "400", "18", "x"},
        HeaderCase{"commentsCutForRunList", "G71X600Y400Z18 ;size\n(desc);c\n", RunList, true,
                   "600", "400", "18", "desc"},
        HeaderCase{"commentsKeptPlain", "G71X600Y400Z18 ;size\n(desc);c\n", Plain, true, "600",
                   "400", "18 ;SI", "desc"}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither a missing file nor a directory reads as a program.
TEST(ProgramHeader, MissingFileIsNotAProgram) {
    test::TempDir dir;
    EXPECT_FALSE(ReadProgramHeader(dir.File("none.NC")).ok);
    EXPECT_FALSE(ReadProgramHeader(dir.Dir(), HeaderReader::RunList).ok);
}

} // namespace
} // namespace kvn
