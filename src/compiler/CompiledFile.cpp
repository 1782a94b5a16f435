/*
 * Names, writes and reads the compiled file of a program and field, together with a source map
 * beside it that records, for each compiled item, the program line it came from. The map's header
 * carries the item count and a hash of the compiled text. ReadSourceMap rebuilds that header from
 * the text actually read, so a map left over from another compilation is rejected. Writing goes
 * through WriteFileAtomic. The map is written after the compiled text, or removed when it cannot
 * match it.
 */
#include "compiler/CompiledFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "config/Config.h"
#include "platform/AtomicFile.h"
#include "platform/FileTimes.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

std::string CompiledFileName(const std::string& program, int field) {
    return HostDirOf(program) + "CMP" + kPathSep + HostNameOf(program) + ".CP" +
           std::to_string(field);
}

bool IsCompiledCurrent(const std::string& program, int field) {
    const std::string compiled = CompiledFileName(program, field);
    if (!FileExists(compiled)) return false;
    const auto compiledTime = FileModified(compiled);
    const auto programTime = FileModified(program);
    // A compiled file whose time cannot be read counts as stale. A program whose time cannot be
    // read only skips that comparison.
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
    // Reserves the exact final length: each line plus two bytes for CR LF.
    text.reserve(size);
    for (const auto& l : lines) {
        text += l;
        text += "\r\n";
    }
    return text;
}

bool WriteCompiledFile(const std::string& program, int field, const std::vector<std::string>& lines,
                       const std::vector<int>* sourceLines) {
    const std::string text = CompiledText(lines);
    if (!WriteCompiledText(program, field, text)) return false;
    WriteSourceMap(program, field, text, sourceLines);
    return true;
}

std::string MakeCompiledFolder(const std::string& program, int field) {
    const std::string path = CompiledFileName(program, field);
    const std::string dir = HostDirOf(path);
    std::error_code ec;
    // Nothing is created when the name has no directory part. The error code is discarded, so this
    // never throws.
    if (!dir.empty() && !DirectoryExists(dir)) std::filesystem::create_directories(dir, ec);
    return path;
}

bool WriteCompiledText(const std::string& program, int field, std::string_view text) {
    return WriteFileAtomic(MakeCompiledFolder(program, field), text);
}

namespace {

constexpr std::string_view kMapTag = "KVN-SOURCE-LINES";

// 64-bit FNV-1a: ties a source map to the content of its compiled file.
std::uint64_t ContentHash(std::string_view text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Builds the map's first line: the tag, the item count and the 16-hex-digit hash of the compiled
// text. ReadSourceMap compares it byte for byte.
std::string MapHeader(size_t items, std::string_view compiledText) {
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(ContentHash(compiledText)));
    return std::string(kMapTag) + " " + std::to_string(items) + " " + hash;
}

// How many items ReadCompiledLines makes of one line: a comma also ends an item.
size_t ItemsOf(std::string_view line) {
    // Starts at 1 because a line without separators is one item. CR LF counts once, so "A,B" gives
    // 2, as ItemsOfText would split it.
    size_t n = 1;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ',' || c == '\n') ++n;
        if (c == '\r') {
            ++n;
            if (i + 1 < line.size() && line[i + 1] == '\n') ++i;
        }
    }
    return n;
}

std::vector<std::string> ItemsOfText(const std::string& s) {
    // Each separator closes one trimmed item, and CR LF closes only one. Trailing text is added
    // only when non-empty, so "A,B\r\nC\r\n" gives {"", "A", "B", "C"}.
    std::vector<std::string> lines(1);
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

} // namespace

std::string SourceMapFileName(const std::string& program, int field) {
    return HostDirOf(program) + "CMP" + kPathSep + HostNameOf(program) + ".LN" +
           std::to_string(field);
}

void WriteSourceMap(const std::string& program, int field, std::string_view text,
                    const std::vector<int>* sourceLines) {
    const std::string mapPath = SourceMapFileName(program, field);
    std::error_code ec;
    std::string body;
    size_t items = 0, line = 0, start = 0;
    // Walks the text one CR LF line at a time, repeating that line's program number once per item.
    // For example, text "A,B\r\nC\r\n" with sourceLines {7, 9} gives the body "7\n7\n9\n" and 3
    // items.
    for (size_t end; sourceLines && (end = text.find("\r\n", start)) != std::string_view::npos;
         start = end + 2, ++line) {
        // When there are more lines than numbers, the walk stops with start short of the end, and
        // the check below then removes the map.
        if (line >= sourceLines->size()) break;
        const std::string number = std::to_string((*sourceLines)[line]) + "\n";
        for (size_t k = ItemsOf(text.substr(start, end - start)); k > 0; --k, ++items)
            body += number;
    }
    // Written only when it runs parallel to the whole text; an older map never outlives it.
    if (!sourceLines || line != sourceLines->size() || start != text.size() ||
        !WriteFileAtomic(mapPath, MapHeader(items, text) + "\n" + body))
        std::filesystem::remove(mapPath, ec);
}

std::optional<std::vector<std::string>> ReadCompiledLines(const std::string& compiledPath) {
    const auto data = ReadWholeFile(compiledPath);
    if (!data) return std::nullopt;
    return ItemsOfText(*data);
}

std::vector<int> ReadSourceMap(const std::string& program, int field, std::string_view text,
                               size_t items) {
    const auto map = ReadWholeFile(SourceMapFileName(program, field));
    if (!map) return {};
    const std::string header = MapHeader(items, text) + "\n";
    // Because the header is rebuilt from the caller's text and item count, a map written for
    // different content or a different split is ignored.
    if (map->compare(0, header.size(), header) != 0) return {};
    std::vector<int> numbers;
    numbers.reserve(items);
    // Reads one number per line with atoi, so a malformed line reads as 0. A count other than
    // items rejects the whole map.
    for (size_t at = header.size(); at < map->size();) {
        size_t end = map->find('\n', at);
        if (end == std::string::npos) end = map->size();
        numbers.push_back(std::atoi(map->c_str() + at));
        at = end + 1;
    }
    if (numbers.size() != items) return {};
    return numbers;
}

std::optional<CompiledRead> ReadCompiled(const std::string& program, int field) {
    const auto text = ReadWholeFile(CompiledFileName(program, field));
    if (!text) return std::nullopt;
    CompiledRead read;
    read.lines = ItemsOfText(*text);
    // Entry 0 is a placeholder, not an item, hence size() - 1. lines always holds at least that
    // entry, so the subtraction cannot underflow.
    read.sourceLines = ReadSourceMap(program, field, *text, read.lines.size() - 1);
    return read;
}

} // namespace kvn
