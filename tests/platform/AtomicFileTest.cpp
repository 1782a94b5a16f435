#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/TempDir.h"

namespace kvn {
namespace {

TEST(AtomicFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
    test::TempDir dir;
    const std::string path = dir.Write("f", "a much longer old content");
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(WriteFileAtomic(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadWholeFile(path), std::string("new\0bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST(AtomicFile, FailureLeavesNothingBehind) {
    test::TempDir dir;
    EXPECT_FALSE(WriteFileAtomic(dir.File("no/such/f"), "x"));
    // The target is a directory: the rename fails and the temporary is removed.
    std::filesystem::create_directory(dir.File("sub"));
    EXPECT_FALSE(WriteFileAtomic(dir.File("sub"), "x"));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sub"});
}

// Written in pieces: only what follows the last restart reaches the file, and only on
// commit; a writer given up leaves the old file and no temporary.
TEST(AtomicFile, WriterInPieces) {
    test::TempDir dir;
    const std::string path = dir.Write("f", "old");
    {
        AtomicFileWriter w(path);
        ASSERT_TRUE(w.Write("dropped "));
        ASSERT_TRUE(w.Restart());
        ASSERT_TRUE(w.Write("new "));
        EXPECT_EQ(ReadWholeFile(path), "old");
        ASSERT_TRUE(w.Write("text"));
        ASSERT_TRUE(w.Commit());
        EXPECT_FALSE(w.Commit());
    }
    EXPECT_EQ(ReadWholeFile(path), "new text");
    {
        AtomicFileWriter w(path);
        ASSERT_TRUE(w.Write("abandoned"));
    }
    EXPECT_EQ(ReadWholeFile(path), "new text");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f"});
}

TEST(AtomicFile, ExistenceTests) {
    test::TempDir dir;
    const std::string f = dir.Write("f", "");
    EXPECT_TRUE(FileExists(f));
    EXPECT_FALSE(FileExists(dir.Dir()));
    EXPECT_TRUE(DirectoryExists(dir.Dir()));
    EXPECT_FALSE(DirectoryExists(f));
    EXPECT_FALSE(FileExists(""));
    EXPECT_EQ(ReadWholeFile(dir.File("none")), std::nullopt);
    EXPECT_EQ(ReadWholeFile(f), "");
}

} // namespace
} // namespace kvn
