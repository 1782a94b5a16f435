#pragma once
// The lines of a compiled file held as one block of text: a million short lines as a million
// strings cost several times the file's size, as one block they cost the file and 8 bytes a
// line. Entry 0 is an empty placeholder, as the compiled file's lines are numbered from 1.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class CompiledLineBlock {
  public:
    CompiledLineBlock();
    // Entries as given (entry 0 the placeholder).
    CompiledLineBlock(std::initializer_list<std::string_view> entries);
    explicit CompiledLineBlock(const std::vector<std::string>& entries);
    // The compiler's output: the compiled lines from the file's first, no placeholder.
    static CompiledLineBlock FromOutput(const std::vector<std::string>& output);
    // The file split as the compiled file reader splits it (CR, LF, CR LF and commas end a
    // line; blanks at both ends go); nullopt when it cannot be read.
    static std::optional<CompiledLineBlock> Read(const std::string& path);
    static CompiledLineBlock FromData(std::string data);

    size_t size() const { return begin_.size(); }
    bool empty() const { return begin_.empty(); }
    std::string_view operator[](size_t i) const {
        return std::string_view(data_).substr(begin_[i], end_[i] - begin_[i]);
    }
    // Bytes held (text and index).
    size_t Bytes() const { return data_.capacity() + 8 * begin_.capacity(); }

  private:
    void Add(std::string_view line);
    std::string data_;
    std::vector<uint32_t> begin_, end_;
};

} // namespace kvn
