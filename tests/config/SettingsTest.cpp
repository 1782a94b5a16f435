/*
 * Tests the typed settings read from KVN.INI: numbers with defaults, directory paths, the origin
 * code with the front reference and face swap derived from it, and the compensation switch. Each
 * test writes its own KVN.INI into a fresh temporary home before reading.
 */
#include "config/Settings.h"

#include <gtest/gtest.h>

#include "config/Config.h"
#include "platform/TempDir.h"

namespace kvn {
namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { SetAppDir(home.Dir()); }
    void Ini(const std::string& text) { home.Write("KVN.INI", text); }
    test::TempDir home;
};

TEST_F(SettingsTest, NumericDefaultsAlsoForZero) {
    EXPECT_EQ(CommPort(), 1);
    EXPECT_EQ(BaudRate(), 38400);
    EXPECT_EQ(TimeoutMs(), 20000);
    EXPECT_EQ(EncoderResolution('X'), 10);
    // Zero and non-numbers fall back to the default, so Comm=0 gives 1 and BaudRate=fast gives
    // 38400. The value 5000ms reads as its leading 5000, and fractions such as 2.5 are kept. A
    // missing key reads as 0 through ReadIniNumber.
    Ini("[Communications]\nComm=0\nBaudRate=fast\nTimeout=5000ms\n"
        "[MachineData]\nEncoderResolutionY=0\nEncoderResolutionZ=2.5\n");
    EXPECT_EQ(CommPort(), 1);
    EXPECT_EQ(BaudRate(), 38400);
    EXPECT_EQ(TimeoutMs(), 5000);
    EXPECT_EQ(EncoderResolution('Y'), 10);
    EXPECT_EQ(EncoderResolution('Z'), 2.5);
    EXPECT_EQ(ReadIniNumber("MachineData", "ToolClearance"), 0);
}

TEST_F(SettingsTest, PathsGetOneTrailingSeparator) {
    // Trailing blanks are dropped and a separator is added only when missing; an empty value stays
    // empty.
    Ini("[Paths]\nPrograms=/data/progs   \nFunctions=/data/fn/\nRunLists=\n");
    EXPECT_EQ(ProgramsPath(), "/data/progs/");
    EXPECT_EQ(FunctionsPath(), "/data/fn/");
    EXPECT_EQ(RunListsPath(), "");
}

// One row of the origin table: the INI text, and the code, front reference and face swap expected
// from it.
struct OriginCase {
    const char* ini;
    int originCode;
    bool frontRef;
    bool faceSwap;
};

class OriginTable : public SettingsTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(OriginTable, Derives) {
    Ini(GetParam().ini);
    const OriginSettings s = ReadOriginSettings();
    EXPECT_EQ(s.OriginCode, GetParam().originCode);
    EXPECT_EQ(s.FrontRef, GetParam().frontRef);
    EXPECT_EQ(s.FaceSwap(), GetParam().faceSwap);
}

// Notable rows: 1.5 gives 2, a non-number reads as 0, a FrontReference other than yes reads as
// false, and ZEPHYRA with a missing parameter file falls back to code 1.
INSTANTIATE_TEST_SUITE_P(
    Origins, OriginTable,
    ::testing::Values(OriginCase{"", 1, false, false},
                      OriginCase{"[Preferences]\nEditorOrigin=0\n", 0, true, false},
                      OriginCase{"[Preferences]\nEditorOrigin=2\n", 2, false, true},
                      OriginCase{"[MachineData]\nFrontReference=yes\n", 1, true, true},
                      OriginCase{
                          "[Preferences]\nEditorOrigin=0\n[MachineData]\nFrontReference=No\n", 0,
                          false, true},
                      OriginCase{"[Preferences]\nEditorOrigin=3\n[MachineData]\nFrontReference=x\n",
                                 3, false, true},
                      OriginCase{"[Preferences]\nEditorOrigin=1.5\n", 2, false, true},
                      OriginCase{"[Preferences]\nEditorOrigin=abc\n", 0, true, false},
                      OriginCase{"[Preferences]\nEditorOrigin=zephyra\n"
                                 "EditorParFile=/no/such/QUARTZ12.par\n",
                                 1, false, false}));

// The origin code is the 44th byte of the editor's parameter file (a short test name keeps
// the path within the 79 characters a value may have).
TEST_F(SettingsTest, ZephyraOrigin) {
    EXPECT_EQ(EditorParFile(), "C:\\zephyra\\mod.0\\config\\QUARTZ12.par");
    // Every byte is 7 except index 43, so only the byte under test can set the code.
    std::string par(60, '\x07');
    par[43] = '\0';
    const std::string path = home.Write("QUARTZ12.par", par);
    Ini("[Preferences]\nEditorOrigin=ZEPHYRA\nEditorParFile=" + path + "\n");
    EXPECT_EQ(EditorParFile(), path);
    OriginSettings s = ReadOriginSettings();
    EXPECT_EQ(s.OriginCode, 0);
    EXPECT_TRUE(s.FrontRef);

    // The byte is read unsigned, so 0xC8 gives 200 and not a negative code.
    par[43] = '\xC8';
    home.Write("QUARTZ12.par", par);
    EXPECT_EQ(ReadOriginSettings().OriginCode, 200);

    // With only 43 bytes, index 43 is missing and the code falls back to 1.
    home.Write("QUARTZ12.par", std::string(43, '\0')); // too short to hold the byte
    EXPECT_EQ(ReadOriginSettings().OriginCode, 1);
}

TEST_F(SettingsTest, CompensationOnlyForYes) {
    EXPECT_FALSE(CompensationEnabled());
    // Only yes turns compensation on, in any case and with surrounding blanks; 1, y, yess and on
    // all read as off.
    for (const char* v : {"yes", "YES", " Yes "}) {
        Ini(std::string("[Preferences]\nRCEnabled=") + v + "\n");
        EXPECT_TRUE(CompensationEnabled()) << v;
    }
    for (const char* v : {"1", "y", "yess", "on"}) {
        Ini(std::string("[Preferences]\nRCEnabled=") + v + "\n");
        EXPECT_FALSE(CompensationEnabled()) << v;
    }
}

} // namespace
} // namespace kvn
