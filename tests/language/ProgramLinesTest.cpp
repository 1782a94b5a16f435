#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "language/ProgramLines.h"
#include "platform/FileScanner.h"
#include "support/ScratchDir.h"

namespace kvn {
namespace {

// The block reader gives the lines the whole-file splitter gives, also where a line, or the
// CR LF at its end, runs across the reader's blocks.
TEST(ProgramLines, SameLinesAsTheWholeFileSplitter) {
    const size_t block = 1 << 16;
    const std::vector<std::string> texts = {
        "",
        "G1 X1",
        "G1 X1\n",
        "a\r\nb\r\n\r\n\nc",
        "x\r",
        "\r\r\n",
        std::string("nul\0inside\r\n", 12),
        std::string(block - 1, 'a') + "\r\nb",
        std::string(block, 'a') + "\nb\n",
        std::string(block - 2, 'a') + "\r\n" + std::string(3 * block, 'c') + "\r\nend",
    };
    test::ScratchDir dir("kvn_lines");
    const std::string path = (dir.Path() / "P.NC").string();
    for (size_t n = 0; n < texts.size(); ++n) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << texts[n];
        std::vector<std::string> lines;
        ASSERT_TRUE(ForEachProgramLine(path, [&](std::string& l) { lines.push_back(l); })) << n;
        EXPECT_EQ(lines, SplitLines(texts[n])) << "text " << n;
    }
    int calls = 0;
    EXPECT_FALSE(
        ForEachProgramLine((dir.Path() / "NONE").string(), [&](std::string&) { ++calls; }));
    EXPECT_FALSE(ForEachProgramLine(dir.Path().string(), [&](std::string&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace kvn
