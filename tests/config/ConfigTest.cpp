/*
 * Tests the KVN.INI settings file kept in the app directory and the search for that directory.
 * ReadIni and WriteIni work on the file under whatever SetAppDir last set, so each fixture first
 * points it at a fresh temporary directory. ResolveAppDir and ResolveHome take the directory from
 * a --home argument, the KVN_HOME variable, a home beside the executable, or the user's data
 * directory. On a first start the data directory is filled from a demo home that FindDemoHome
 * locates.
 */
#include "config/Config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/TempDir.h"

namespace kvn {
namespace {

class ConfigTest : public ::testing::Test {
  protected:
    // Points the app directory at a fresh temporary home, so no test sees another test's KVN.INI.
    void SetUp() override { SetAppDir(home.Dir()); }
    test::TempDir home;
};

TEST_F(ConfigTest, MissingFileReadsEmptyAndTheFirstWriteCreatesIt) {
    EXPECT_EQ(IniPath(), home.Dir() + "KVN.INI");
    EXPECT_EQ(ReadIni("Communications", "Comm"), "");
    WriteIni("Communications", "Comm", "2");
    // Section and key names match in any case, and the write created the file that was missing.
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
    // END.- alone reads as empty, blanks around a key and its value are dropped while inner blanks
    // are kept, and values are cut to 79 characters; a value that only starts with END.- is kept
    // and cut to 79.
    EXPECT_EQ(ReadIni("S", "Missing"), "");
    EXPECT_EQ(ReadIni("S", "Empty"), "");
    EXPECT_EQ(ReadIni("S", "Key"), "40");
    EXPECT_EQ(ReadIni("S", "Long"), std::string(79, 'x'));
    EXPECT_EQ(ReadIni("S", "LongMarker").size(), 79u);
    EXPECT_EQ(ReadIni("S", "Inner"), "a  b");
    EXPECT_EQ(ReadIni("S", "None"), "");
}

TEST_F(ConfigTest, AFailedWriteIsSilent) {
    // The directory does not exist, so the write fails without throwing and the read finds
    // nothing.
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
    // The arguments are taken by value, so these pointers stay valid through the call. The list
    // ends in a null pointer as main's argv does, and ResolveAppDir may drop the --home words and
    // lower argc, after which argv[argc] must still be null.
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

// Sets an environment variable for one scope (unset when value is null) and restores it.
class ScopedEnv {
  public:
    // The old value is saved before the change, so the destructor can put it back, or unset the
    // variable if it had none.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Kept as a pointer and not as a copy, so the name must outlive the object; every use here
    // passes a literal.
    const char* name_;
    std::optional<std::string> old_;
};

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ResolveAppDir, HomeArgumentThenEnvironmentWin) {
    ScopedEnv env("KVN_HOME", "/env/home");
    // Both --home forms are removed from the arguments, and the directory gets one trailing
    // separator; with no argument, KVN_HOME is used.
    EXPECT_EQ(Resolve({"kvn", "--home", "/arg/home", "P1.NC"}),
              std::make_pair(std::string("/arg/home/"), std::vector<std::string>{"kvn", "P1.NC"}));
    EXPECT_EQ(Resolve({"kvn", "--home=/arg/home/", "-x"}),
              std::make_pair(std::string("/arg/home/"), std::vector<std::string>{"kvn", "-x"}));
    EXPECT_EQ(Resolve({"kvn", "P1.NC"}).first, "/env/home/");
    // A dangling "--home" is not an option with a value; it stays for the program to reject.
    EXPECT_EQ(Resolve({"kvn", "--home"}).second, (std::vector<std::string>{"kvn", "--home"}));
}

// An installed prefix (bin/ and share/korvane/home/) and the user's data directory, in scratch.
class FirstStart : public ::testing::Test {
  protected:
    // Lays out an installed prefix with an empty bin directory and a demo home that holds KVN.INI
    // and one program, DOOR.
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(prefix / "bin");
        fs::create_directories(demo / "programs");
        std::ofstream(demo / "KVN.INI") << "[Paths]\nPrograms=programs\n";
        std::ofstream(demo / "programs" / "DOOR") << "G71 X600 Y400 Z18\n";
    }
    ResolvedHome ResolveFor(const std::filesystem::path& exeDir) {
        std::vector<std::string> args{"korvane"};
        std::vector<char*> argv{args[0].data(), nullptr};
        int argc = 1;
        return ResolveHome(argc, argv.data(), exeDir.string());
    }
    test::TempDir scratch;
    std::filesystem::path prefix = std::filesystem::path(scratch.Dir()) / "usr";
    std::filesystem::path demo = prefix / "share" / "korvane" / "home";
    std::filesystem::path data = std::filesystem::path(scratch.Dir()) / "data";
    // KVN_HOME is unset and the data directory points into scratch, so resolution never reaches
    // the real environment.
    ScopedEnv noKvnHome{"KVN_HOME", nullptr};
    // data is declared above this member, so it is already built when its path is passed here.
    ScopedEnv xdg{"XDG_DATA_HOME", data.c_str()};
};

TEST_F(FirstStart, CopiesTheDemoHomeOnceAndNeverOverwrites) {
    const auto user = data / "korvane";
    ResolvedHome first = ResolveFor(prefix / "bin");
    EXPECT_EQ(first.dir, user.string() + "/");
    EXPECT_EQ(first.note, "first start: made the home " + user.string() +
                              " as a copy of the demo home " + demo.string());
    EXPECT_EQ(Slurp(user / "programs" / "DOOR"), "G71 X600 Y400 Z18\n");

    // After the user edits KVN.INI and deletes DOOR, a second start must find the home already
    // there and copy nothing over it.
    std::ofstream(user / "KVN.INI") << "[Paths]\nPrograms=mine\n";
    std::filesystem::remove(user / "programs" / "DOOR");
    ResolvedHome second = ResolveFor(prefix / "bin");
    EXPECT_EQ(second.dir, first.dir);
    EXPECT_EQ(second.note, "");
    EXPECT_EQ(Slurp(user / "KVN.INI"), "[Paths]\nPrograms=mine\n");
    EXPECT_FALSE(std::filesystem::exists(user / "programs" / "DOOR"));
    // Nothing of the copy is left beside the home.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(FirstStart, AHomeBesideTheExecutableIsUsedAsItIs) {
    // An empty KVN.INI beside the executable is enough to make that directory the home, and the
    // data directory is then never created.
    std::ofstream(prefix / "bin" / "KVN.INI") << "";
    ResolvedHome home = ResolveFor(prefix / "bin");
    EXPECT_EQ(home.dir, (prefix / "bin").string() + "/");
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(FirstStart, WithoutADemoHomeTheHomeStartsEmpty) {
    const auto elsewhere = std::filesystem::path(scratch.Dir()) / "opt" / "bin";
    std::filesystem::create_directories(elsewhere);
    ResolvedHome home = ResolveFor(elsewhere);
    EXPECT_EQ(home.dir, (data / "korvane").string() + "/");
    EXPECT_NE(home.note.find("made an empty home"), std::string::npos) << home.note;
    EXPECT_TRUE(std::filesystem::is_empty(data / "korvane"));
}

TEST(UserDataHome, FollowsTheBaseDirectoryRules) {
    struct Case {
        const char* xdg;
        const char* home;
        std::string expected;
    };
    // An absolute XDG_DATA_HOME is used as it is; unset, empty or relative values fall back to
    // HOME/.local/share, and with neither variable set the result is empty.
    for (const Case& c : {Case{"/x/data", "/home/u", "/x/data/korvane"},
                          Case{nullptr, "/home/u", "/home/u/.local/share/korvane"},
                          Case{"", "/home/u", "/home/u/.local/share/korvane"},
                          Case{"relative", "/home/u", "/home/u/.local/share/korvane"},
                          Case{nullptr, nullptr, ""}}) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserDataHome(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(FindDemoHome, InstalledPrefixOrTheSourceTreeOfABuild) {
    namespace fs = std::filesystem;
    test::TempDir scratch;
    const fs::path root(scratch.Dir());
    // From usr/bin the search finds ../share/korvane/home, and from the build directory inside src
    // it finds src/demo/home; a lone bin or an empty path finds nothing.
    for (const char* dir : {"usr/bin", "usr/share/korvane/home", "src/demo/home",
                            "src/build/default/apps/korvane", "lone/bin"})
        fs::create_directories(root / dir);
    std::ofstream(root / "usr/share/korvane/home/KVN.INI") << "";
    std::ofstream(root / "src/demo/home/KVN.INI") << "";
    EXPECT_EQ(FindDemoHome((root / "usr/bin").string()),
              (root / "usr/share/korvane/home").string());
    EXPECT_EQ(FindDemoHome((root / "src/build/default/apps/korvane").string()),
              (root / "src/demo/home").string());
    EXPECT_EQ(FindDemoHome((root / "lone/bin").string()), "");
    EXPECT_EQ(FindDemoHome(""), "");
}

} // namespace
} // namespace kvn
