#pragma once
// A scratch directory that belongs to one test alone: a fresh, uniquely named directory
// (mkdtemp), so that two suites running at once on one machine never share or delete each
// other's files. Only the directory this object created is ever removed.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace kvn::test {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "kvn") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (Clean(prefix) + "_XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The directory with a trailing separator, as the home-directory setters expect.
    std::string Dir() const { return path_.string() + "/"; }

  private:
    static std::string Clean(std::string name) {
        for (char& c : name)
            if (c == '/' || c == ' ') c = '_';
        return name;
    }
    std::filesystem::path path_;
};

} // namespace kvn::test
