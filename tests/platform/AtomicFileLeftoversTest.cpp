// What a killed writer leaves behind, and names near the file system's limit.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "platform/TempDir.h"

namespace kvn {
namespace {

// Gives a file the change time of an hour ago: before this process started.
void MakeOld(const std::string& path) {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 3600;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST(AtomicFileLeftovers, OnlyOurOldTemporariesAreRemoved) {
    test::TempDir dir;
    const char* ours[] = {"P.NC.CP3.tmpAb12Cd", "KVN.INI.tmpXYZ789", "ToolOffsets.tmp000000"};
    const char* others[] = {"notes.tmp",   "a.tmpABCDE", "a.tmpABCDEFG",
                            "a.tmp-abcde", "KVN.INI",    "b.tmp12345_"};
    for (const char* name : ours)
        MakeOld(dir.Write(name, "x"));
    for (const char* name : others)
        MakeOld(dir.Write(name, "x"));
    // Written while this process runs: another writer's temporary, left alone.
    dir.Write("busy.CP1.tmpQQQQQQ", "x");
    std::filesystem::create_directory(dir.File("sub.tmpAAAAAA"));

    EXPECT_EQ(RemoveStaleTemporaries(dir.Dir()), 3);
    std::vector<std::string> expected(std::begin(others), std::end(others));
    expected.push_back("busy.CP1.tmpQQQQQQ");
    expected.push_back("sub.tmpAAAAAA");
    EXPECT_EQ(Sorted(dir.Entries()), Sorted(expected));
    EXPECT_EQ(RemoveStaleTemporaries(dir.File("missing")), 0);
}

TEST(AtomicFileLeftovers, TheFirstWriteIntoADirectorySweepsIt) {
    test::TempDir dir;
    MakeOld(dir.Write("P.NC.CP3.tmpAb12Cd", "x"));
    ASSERT_TRUE(WriteFileAtomic(dir.File("P.NC.CP3"), "compiled"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"P.NC.CP3"});
}

TEST(AtomicFileLeftovers, EveryNameThatFitsCanBeWritten) {
    test::TempDir dir;
    const long nameMax = ::pathconf(dir.Dir().c_str(), _PC_NAME_MAX);
    ASSERT_GT(nameMax, 20);
    // Lengths close to the limit, where the temporary's suffix no longer fits beside the name.
    for (long length = nameMax - 12; length <= nameMax; ++length) {
        const std::string name(static_cast<size_t>(length), 'n');
        EXPECT_TRUE(WriteFileAtomic(dir.File(name), "v1")) << length;
        EXPECT_TRUE(WriteFileAtomic(dir.File(name), "v2")) << length;
        EXPECT_EQ(ReadWholeFile(dir.File(name)), "v2") << length;
    }
    EXPECT_EQ(dir.Entries().size(), 13u) << "no temporary left behind";
    EXPECT_FALSE(
        WriteFileAtomic(dir.File(std::string(static_cast<size_t>(nameMax) + 1, 'n')), "x"));
}

} // namespace
} // namespace kvn
