/*
 * Gives a test its own directory, with helpers to build file paths, write and read files in binary
 * mode and list entries. The directory comes from ScratchDir under a prefix built from the running
 * test's suite and name, or just "kvn" outside a test. Copying is deleted, so one object alone
 * holds the directory.
 */
#pragma once
// A scratch directory for one test, removed afterwards.
#include <gtest/gtest.h>

#include "support/ScratchDir.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace kvn::test {

class TempDir {
  public:
    // scratch_ is declared before path_, so it is constructed first and its path is ready to copy.
    TempDir() : scratch_(Prefix()), path_(scratch_.Path()) {}
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory with a trailing separator.
    std::string Dir() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Writes the bytes exactly, replacing any existing file, and returns the full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }
    // A file that cannot be opened reads as an empty string.
    std::string Read(const std::string& name) const {
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Names of the entries in the directory.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        // directory_iterator yields entries in no set order.
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        return names;
    }

  private:
    static std::string Prefix() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "kvn";
        if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
        return name;
    }
    ScratchDir scratch_;
    std::filesystem::path path_;
};

} // namespace kvn::test
