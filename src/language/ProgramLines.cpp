/*
 * Streams a file through a 64 KiB buffer, joining a line split across two blocks and passing each
 * finished line to the handler.
 */
#include "language/ProgramLines.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace kvn {

bool ForEachProgramLine(const std::string& path, const std::function<void(std::string&)>& handler) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         &std::fclose);
    if (!file) return false;
    std::vector<char> block(1 << 16);
    std::string line;
    bool partial = false; // line holds the start of a line that goes on in the next block
    auto deliver = [&] {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        handler(line);
        line.clear();
        partial = false;
    };
    for (;;) {
        const size_t n = std::fread(block.data(), 1, block.size(), file.get());
        const char* p = block.data();
        const char* end = p + n;
        while (p < end) {
            const auto* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
            if (!lf) {
                line.append(p, end);
                partial = true;
                break;
            }
            line.append(p, lf);
            deliver();
            p = lf + 1;
        }
        // A short read ends the loop at end of file or on error; a read error then returns false
        // even though earlier lines were already delivered.
        if (n < block.size()) break;
    }
    if (std::ferror(file.get())) return false;
    // A last line without a line feed is still delivered; after a final line feed partial is
    // false, so no empty line follows.
    if (partial) deliver();
    return true;
}

} // namespace kvn
