#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// Writes content to a temporary file beside path, then renames it over path, so that
// readers never see a half-written file. The file reaches the disk before the rename and the
// directory after it, so that after a power loss either the old or the new file is there.
// Returns false when any step fails (the old file is then left as it was). The first write
// into a directory also removes the stale temporaries there (see RemoveStaleTemporaries).
bool WriteFileAtomic(const std::string& path, std::string_view content);

// WriteFileAtomic in pieces, for content too large to hold at once: Write appends to the
// temporary, Restart empties it again, Commit makes it reach the disk and renames it over the
// path. A writer given up without Commit removes its temporary; the old file stays whole.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Write(std::string_view piece); // false once anything failed
    bool Restart();
    bool Commit();

  private:
    std::string path_;
    std::string tmpPath_;
    int fd_ = -1;
    bool ok_ = false;
    bool committed_ = false;
};

// The temporaries WriteFileAtomic leaves when the process dies during a write: a file whose
// name ends in ".tmp" and six letters or digits.
bool IsTemporaryName(std::string_view fileName);
// Removes the files of dir (not its subdirectories) that have a temporary's name and were
// last changed before this process started, so that a write under way in another process is
// left alone. Returns the number removed.
int RemoveStaleTemporaries(const std::string& dir);

// Reads a whole file as bytes; nullopt when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The directory of a path: "." for a bare name, "/" for a file in the root.
std::string DirOf(const std::string& path);
// Makes the entries of a directory reach the disk (nothing when it cannot be opened).
void SyncDirectory(const std::string& dir);

bool FileExists(const std::string& path); // a regular file
bool DirectoryExists(const std::string& path);

} // namespace kvn
