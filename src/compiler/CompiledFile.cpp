#include "compiler/CompiledFile.h"

#include <filesystem>
#include <system_error>

#include "config/Config.h"
#include "platform/AtomicFile.h"
#include "platform/FileTimes.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

std::string CompiledFileName(const std::string& program, int field) {
    const std::string path = HostPath(program);
    return PathOf(path) + "CMP" + kPathSep + NameOf(path) + ".CP" + std::to_string(field);
}

bool IsCompiledCurrent(const std::string& program, int field) {
    const std::string compiled = CompiledFileName(program, field);
    if (!FileExists(compiled)) return false;
    const auto compiledTime = FileModified(compiled);
    const auto programTime = FileModified(HostPath(program));
    if (!compiledTime) return false;
    if (programTime && *compiledTime < *programTime) return false;
    // A missing stamp is the earliest moment and never makes a file stale.
    Moment stamp;
    stamp.day = Date2Num(ReadIni("System", "DateChange")).value_or(0);
    stamp.seconds = Time2Num(ReadIni("System", "TimeChange")).value_or(0);
    return !(*compiledTime < stamp);
}

std::string CompiledText(const std::vector<std::string>& lines) {
    size_t size = 0;
    for (const auto& l : lines)
        size += l.size() + 2;
    std::string text;
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

bool WriteCompiledFile(const std::string& program, int field,
                       const std::vector<std::string>& lines) {
    return WriteCompiledText(program, field, CompiledText(lines));
}

std::string MakeCompiledFolder(const std::string& program, int field) {
    const std::string path = CompiledFileName(program, field);
    const std::string dir = PathOf(path);
    std::error_code ec;
    if (!dir.empty() && !DirectoryExists(dir)) std::filesystem::create_directories(dir, ec);
    return path;
}

bool WriteCompiledText(const std::string& program, int field, std::string_view text) {
    return WriteFileAtomic(MakeCompiledFolder(program, field), text);
}

std::optional<std::vector<std::string>> ReadCompiledLines(const std::string& compiledPath) {
    const auto data = ReadWholeFile(compiledPath);
    if (!data) return std::nullopt;
    std::vector<std::string> lines(1);
    const std::string& s = *data;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n' || c == ',' || c == '\r') {
            lines.push_back(Trim(std::string_view(s).substr(start, i - start)));
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < s.size()) lines.push_back(Trim(std::string_view(s).substr(start)));
    return lines;
}

} // namespace kvn
