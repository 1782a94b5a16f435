#include "config/Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/TempDir.h"

namespace kvn {
namespace {

class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override { SetAppDir(home.Dir()); }
    test::TempDir home;
};

TEST_F(ConfigTest, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    EXPECT_EQ(IniPath(), home.Dir() + "KVN.INI");
    EXPECT_EQ(ReadIni("Communications", "Comm"), "");
    WriteIni("Communications", "Comm", "2");
    EXPECT_EQ(ReadIni("communications", "COMM"), "2");
}

TEST_F(ConfigTest, StoredValues) {
    home.Write("KVN.INI", "[S]\n"
                          "Missing=END.-\n"
                          "Empty=\n"
                          "Key = 40 \n"
                          "Long=" +
                              std::string(100, 'x') +
                              "\n"
                              "LongMarker=END.-" +
                              std::string(80, ' ') +
                              "z\n"
                              "Inner= a  b \n");
    EXPECT_EQ(ReadIni("S", "Missing"), "");
    EXPECT_EQ(ReadIni("S", "Empty"), "");
    EXPECT_EQ(ReadIni("S", "Key"), "40");
    EXPECT_EQ(ReadIni("S", "Long"), std::string(79, 'x'));
    EXPECT_EQ(ReadIni("S", "LongMarker").size(), 79u);
    EXPECT_EQ(ReadIni("S", "Inner"), "a  b");
    EXPECT_EQ(ReadIni("S", "None"), "");
}

TEST_F(ConfigTest, AFailedWriteIsSilent) {
    SetAppDir(home.File("no/such/dir"));
    WriteIni("A", "B", "C");
    EXPECT_EQ(ReadIni("A", "B"), "");
}

TEST_F(ConfigTest, SetAppDirAddsTheSeparator) {
    SetAppDir("/opt/kvn");
    EXPECT_EQ(AppDir(), "/opt/kvn/");
    EXPECT_EQ(IniPath(), "/opt/kvn/KVN.INI");
}

// Runs ResolveAppDir on a copy of the given arguments and returns the directory and what is
// left of the arguments.
std::pair<std::string, std::vector<std::string>> Resolve(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    std::string dir = ResolveAppDir(argc, argv.data());
    std::vector<std::string> left(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(argv[static_cast<size_t>(argc)], nullptr);
    return {dir, left};
}

TEST(ResolveAppDir, HomeArgumentThenEnvironmentThenExecutableDirectory) {
    ::setenv("KVN_HOME", "/env/home", 1);
    EXPECT_EQ(Resolve({"kvn", "--home", "/arg/home", "P1.NC"}),
              std::make_pair(std::string("/arg/home/"), std::vector<std::string>{"kvn", "P1.NC"}));
    EXPECT_EQ(Resolve({"kvn", "--home=/arg/home/", "-x"}),
              std::make_pair(std::string("/arg/home/"), std::vector<std::string>{"kvn", "-x"}));
    EXPECT_EQ(Resolve({"kvn", "P1.NC"}).first, "/env/home/");
    ::unsetenv("KVN_HOME");
    const std::string exeDir =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(Resolve({"kvn"}).first, exeDir);
    // A dangling "--home" is not an option with a value; it stays for the program to reject.
    EXPECT_EQ(Resolve({"kvn", "--home"}).second, (std::vector<std::string>{"kvn", "--home"}));
}

} // namespace
} // namespace kvn
