/*
 * Two file-building steps of the controller set-up are checked without a station. The first turns
 * the limits grid into controller commands and the text of a function file. The second turns a
 * list file into #include lines for the function folder. The test also covers listing, saving and
 * loading function files in a scratch folder.
 */
#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>

#include "machine/LimitsGrid.h"
#include "setup/ControllerInit.h"
#include "setup/FunctionFiles.h"
#include "setup/LimitsDownload.h"

namespace fs = std::filesystem;
using namespace kvn;

TEST(LimitsDownload, CommandsAndFileText) {
    Grid g = MakeLimitsGrid();
    g.SetText(1, 4, "20");   // X positioning velocity
    g.SetText(2, 4, "2500"); // X routing velocity, sent as typed number
    g.SetText(4, 5, "-5");   // Y negative limit
    g.SetText(5, 6, "150");  // Z positive limit
    g.SetText(7, 4, "12.5");
    const double res[3] = {10, 10, 20};
    // The position values expected below are the cell times that axis's resolution: 12.5 × 10 =
    // 125, -5 × 10 = -50 and 150 × 20 = 3000. Positive values keep a leading space.
    const auto d = BuildLimitsDownload(g, res);
    ASSERT_EQ(d.commands.size(), 19u);
    EXPECT_EQ(d.commands[0], "I116= 3.3333334");
    EXPECT_EQ(d.commands[1], "I122= 3.3333334");
    EXPECT_EQ(d.commands[2], "P84=2500");
    EXPECT_EQ(d.commands[3], "I114= 0") << "empty cells count as 0";
    EXPECT_EQ(d.commands[6], "I111= 125");
    EXPECT_EQ(d.commands[9], "I214=-50");
    EXPECT_EQ(d.commands[13], "I316= 0");
    EXPECT_EQ(d.commands[16], "I313= 3000");
    // Each axis block starts with a header line and ends with a blank line, and all lines end in
    // CRLF. The file closes with two more empty lines after the Z block.
    EXPECT_EQ(d.fileText.substr(0, 32), ";Limit Data X\r\nI116= 3.3333334\r\n");
    EXPECT_NE(d.fileText.find("I111= 125\r\n\r\n;Limit Data Y\r\n"), std::string::npos);
    EXPECT_EQ(d.fileText.substr(d.fileText.size() - 13), "I311= 0\r\n\r\n\r\n");
}

TEST(ControllerInit, IncludeListFromTheListFile) {
    const kvn::test::ScratchDir scratch("kvn_setup_include");
    const fs::path dir = scratch.Path();
    // The list mixes a comment line, padded names, an empty line, an absolute path and an LF-only
    // last line.
    std::ofstream(dir / "LOADER", std::ios::binary)
        << "; comment\r\n  Servo_Parameters  \r\n\r\n/abs/Other\r\nmy_MotorIni_File\n";
    const std::string fun = dir.string() + "/";
    const auto list = BuildIncludeList(fun, "LOADER");
    ASSERT_TRUE(list.has_value());
    // Only the three names count as files. A relative name is prefixed with the folder, and an
    // absolute one is kept as written.
    EXPECT_EQ(list->files, 3);
    EXPECT_EQ(list->text, "#include\"" + fun +
                              "Servo_Parameters\"\r\n#include\"/abs/Other\"\r\n"
                              "#include\"" +
                              fun + "my_MotorIni_File\"\r\n");
    EXPECT_EQ(list->motorInit, fun + "my_MotorIni_File");
    // A list file that does not exist gives no list, not an empty one.
    EXPECT_FALSE(BuildIncludeList(fun, "Missing").has_value());

    EXPECT_EQ(ListFunctionFiles(fun), (std::vector<std::string>{"LOADER"}));
    EXPECT_TRUE(SaveFunctionFile(fun + "New", "I100=1\n"));
    EXPECT_EQ(LoadFunctionFile(fun + "New"), "I100=1\n");
    // An empty path cannot be saved, and saving reports false.
    EXPECT_FALSE(SaveFunctionFile("", "x"));
}
