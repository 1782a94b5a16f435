/*
 * Tests SplitLines and ScanFile. SplitLines cuts at each LF, drops a CR only when it directly
 * precedes that LF, and adds no empty line after a final line end. ScanFile hands each line to a
 * handler in order, and returns false without calling it when the path is missing or is a
 * directory.
 */
#include "platform/FileScanner.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, LineEnds) {
    EXPECT_EQ(SplitLines("a\nb\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitLines("a\nb"), (Lines{"a", "b"}));
    EXPECT_EQ(SplitLines("a\n\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\rb\r\r\n"), (Lines{"a\rb\r"})); // only the last CR is a line end
    EXPECT_EQ(SplitLines(""), Lines{});
    EXPECT_EQ(SplitLines("\n"), Lines{""});
}

TEST(ScanFile, HandsEveryLineInOrderToAHandlerThatMayChangeIt) {
    test::TempDir dir;
    const std::string path = dir.Write("prog.nc", "G71 X600\r\n(desc)\r\nG81 X1");
    Lines seen;
    EXPECT_TRUE(ScanFile(path, [&](std::string& line) {
        seen.push_back(line);
        // The handler gets each line by non-const reference. The copies it records show that
        // changing one line does not alter the lines that follow.
        line = "changed";
    }));
    EXPECT_EQ(seen, (Lines{"G71 X600", "(desc)", "G81 X1"}));
}

TEST(ScanFile, MissingFileCallsNothing) {
    test::TempDir dir;
    int calls = 0;
    EXPECT_FALSE(ScanFile(dir.File("none"), [&](std::string&) { ++calls; }));
    EXPECT_FALSE(ScanFile(dir.Dir(), [&](std::string&) { ++calls; }));
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace kvn
