/*
 * Tests IniGet and IniSet. Section and key names compare case-insensitively, and spaces around
 * keys and values are trimmed. A line without "=" or a ";" line never matches a key. IniSet
 * replaces the first matching key in the first matching section. Otherwise it adds the key after
 * that section's last key line, or otherwise appends a new section, preceded by a blank line when
 * the file has content. It keeps the file's line ends, creates a missing file and leaves no other
 * file behind.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

// Holds a comment before any section, a padded key and value, a blank line, a line without "=" and
// a section after it, which the read table and the write test both rely on.
const std::string kSample = "; machine settings\n"
                            "[Communications]\n"
                            "Comm=2\n"
                            "  BaudRate  =  9600  \n"
                            "\n"
                            "[Paths]\n"
                            "Programs=/data/programs/\n"
                            "Odd line without equals\n"
                            "[Vendor]\n"
                            "Secret=keep me\n";

struct GetCase {
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

class IniGetTable : public ::testing::TestWithParam<GetCase> {};

TEST_P(IniGetTable, Reads) {
    test::TempDir dir;
    const std::string path = dir.Write("KVN.INI", kSample);
    EXPECT_EQ(IniGet(path, GetParam().section, GetParam().key), GetParam().value);
}

// A lookup needs both the section and the key to match. A key from another section, a line without
// "=" and the comment line all read as absent.
INSTANTIATE_TEST_SUITE_P(
    Ini, IniGetTable,
    ::testing::Values(GetCase{"Communications", "Comm", "2"},
                      GetCase{"communications", "COMM", "2"},
                      GetCase{"Communications", "BaudRate", "9600"},
                      GetCase{"Paths", "Programs", "/data/programs/"},
                      GetCase{"Paths", "Comm", std::nullopt},
                      GetCase{"Nowhere", "Comm", std::nullopt},
                      GetCase{"Paths", "Odd line without equals", std::nullopt},
                      GetCase{"Communications", "; machine settings", std::nullopt}));

TEST(IniFile, MissingFileReadsNothingAndIsCreatedOnWrite) {
    test::TempDir dir;
    const std::string path = dir.File("KVN.INI");
    EXPECT_EQ(IniGet(path, "A", "B"), std::nullopt);
    ASSERT_TRUE(IniSet(path, "Preferences", "ParkX", "1"));
    // A new file gets the section header and key with no blank line before them.
    EXPECT_EQ(dir.Read("KVN.INI"), "[Preferences]\nParkX=1\n");
    EXPECT_EQ(IniGet(path, "preferences", "parkx"), "1");
}

TEST(IniFile, WriteReplacesInPlaceAndKeepsEverythingElse) {
    test::TempDir dir;
    const std::string path = dir.Write("KVN.INI", kSample);
    // The replaced line is rewritten with the key spelled as passed and no padding: "  BaudRate  =
    // 9600  " becomes "baudrate=38400".
    ASSERT_TRUE(IniSet(path, "COMMUNICATIONS", "baudrate", "38400"));
    ASSERT_TRUE(IniSet(path, "Paths", "RunLists", "/data/lists/"));
    ASSERT_TRUE(IniSet(path, "System", "DateChange", "01-02-2024"));
    EXPECT_EQ(dir.Read("KVN.INI"), "; machine settings\n"
                                   "[Communications]\n"
                                   "Comm=2\n"
                                   "baudrate=38400\n"
                                   "\n"
                                   "[Paths]\n"
                                   "Programs=/data/programs/\n"
                                   "RunLists=/data/lists/\n"
                                   "Odd line without equals\n"
                                   "[Vendor]\n"
                                   "Secret=keep me\n"
                                   "\n"
                                   "[System]\n"
                                   "DateChange=01-02-2024\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"KVN.INI"});
}

TEST(IniFile, KeepsWindowsLineEnds) {
    test::TempDir dir;
    const std::string path = dir.Write("KVN.INI", "[A]\r\nK=1\r\n");
    ASSERT_TRUE(IniSet(path, "A", "K", "2"));
    EXPECT_EQ(dir.Read("KVN.INI"), "[A]\r\nK=2\r\n");
}

TEST(IniFile, FirstOfDuplicateSectionsAndKeysAnswers) {
    test::TempDir dir;
    // Both reading and writing use K=1 under the first [A], so after the write the read gives 9.
    const std::string path = dir.Write("KVN.INI", "[A]\nK=1\nK=2\n[A]\nK=3\n");
    EXPECT_EQ(IniGet(path, "A", "K"), "1");
    ASSERT_TRUE(IniSet(path, "a", "k", "9"));
    EXPECT_EQ(IniGet(path, "A", "K"), "9");
}

TEST(IniFile, AValueCannotAddLines) {
    test::TempDir dir;
    const std::string path = dir.File("KVN.INI");
    // Each LF and CR in a value becomes a space, so the value stays on one line and cannot open a
    // [B] section. Here "\n" gives one space and "\r\n" gives two.
    ASSERT_TRUE(IniSet(path, "A", "K", "x\n[B]\r\nJ=1"));
    EXPECT_EQ(IniGet(path, "B", "J"), std::nullopt);
    EXPECT_EQ(IniGet(path, "A", "K"), "x [B]  J=1");
}

TEST(IniFile, EqualsInsideAValueBelongsToIt) {
    test::TempDir dir;
    const std::string path = dir.File("KVN.INI");
    // Only the first "=" separates the key from the value.
    ASSERT_TRUE(IniSet(path, "SystemMessages", "Msg1", "a=b,c"));
    EXPECT_EQ(IniGet(path, "SystemMessages", "Msg1"), "a=b,c");
}

TEST(IniFile, UnwritableLocationFails) {
    test::TempDir dir;
    // A missing parent directory and a path that is itself a directory both make IniSet return
    // false.
    EXPECT_FALSE(IniSet(dir.File("missing/KVN.INI"), "A", "K", "1"));
    EXPECT_FALSE(IniSet(dir.Dir(), "A", "K", "1"));
}

} // namespace
} // namespace kvn
