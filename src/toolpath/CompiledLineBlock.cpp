/*
 * Holds a compiled file's lines as one text buffer plus a begin and an end offset per entry, so
 * that entry i is the text between begin_[i] and end_[i]. The default constructor, FromOutput and
 * FromData put an empty entry 0 first, so indices equal line numbers. The two list constructors
 * take their entries as given and add one empty entry when they are given none.
 */
#include "toolpath/CompiledLineBlock.h"

#include "platform/AtomicFile.h"

namespace kvn {

CompiledLineBlock::CompiledLineBlock() {
    // Both offsets 0 make entry 0 the empty placeholder.
    begin_.push_back(0);
    end_.push_back(0);
}

CompiledLineBlock::CompiledLineBlock(std::initializer_list<std::string_view> entries) {
    for (std::string_view e : entries)
        Add(e);
    // The block is never left with no entries, so entry 0 always exists.
    if (empty()) Add({});
}

CompiledLineBlock::CompiledLineBlock(const std::vector<std::string>& entries) {
    size_t bytes = 0;
    for (const auto& e : entries)
        bytes += e.size();
    data_.reserve(bytes);
    begin_.reserve(entries.size());
    end_.reserve(entries.size());
    for (const auto& e : entries)
        Add(e);
    if (empty()) Add({});
}

CompiledLineBlock CompiledLineBlock::FromOutput(const std::vector<std::string>& output) {
    // t already holds the placeholder, so the output's first line becomes entry 1; hence the
    // reserves of size + 1.
    CompiledLineBlock t;
    size_t bytes = 0;
    for (const auto& e : output)
        bytes += e.size();
    t.data_.reserve(bytes);
    t.begin_.reserve(output.size() + 1);
    t.end_.reserve(output.size() + 1);
    for (const auto& e : output)
        t.Add(e);
    return t;
}

void CompiledLineBlock::Add(std::string_view line) {
    begin_.push_back(static_cast<uint32_t>(data_.size()));
    data_.append(line);
    end_.push_back(static_cast<uint32_t>(data_.size()));
}

CompiledLineBlock CompiledLineBlock::FromData(std::string data) {
    CompiledLineBlock t;
    t.data_ = std::move(data);
    const std::string& s = t.data_;
    // Short lines: about one for every 20 bytes.
    t.begin_.reserve(s.size() / 16 + 2);
    t.end_.reserve(s.size() / 16 + 2);
    // Only spaces are trimmed. For example "G1 X5 ,Y2\r\n" yields the entries "G1 X5" and "Y2",
    // and ",," yields an empty entry between the commas.
    auto add = [&t, &s](size_t a, size_t b) {
        while (a < b && s[a] == ' ')
            ++a;
        while (b > a && s[b - 1] == ' ')
            --b;
        t.begin_.push_back(static_cast<uint32_t>(a));
        t.end_.push_back(static_cast<uint32_t>(b));
    };
    size_t start = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = s[i];
        if (c == '\n' || c == ',' || c == '\r') {
            add(start, i);
            // CR LF counts as one line end, not two.
            if (c == '\r' && i + 1 < n && s[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // This adds a last line that has no terminator; a file that ends in a line end adds no extra
    // empty entry.
    if (start < n) add(start, n);
    t.begin_.shrink_to_fit();
    t.end_.shrink_to_fit();
    return t;
}

std::optional<CompiledLineBlock> CompiledLineBlock::Read(const std::string& path) {
    auto data = ReadWholeFile(path);
    if (!data) return std::nullopt;
    // Offsets are 32 bits: a compiled file beyond 4 GB is no file this machine runs.
    if (data->size() >= 0xFFFFFFF0u) return std::nullopt;
    return FromData(std::move(*data));
}

} // namespace kvn
