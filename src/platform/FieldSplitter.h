#pragma once
// Splits a text at every occurrence of any character of a separator set. Field 1 is the
// text before the first separator; consecutive separators give empty fields; a separator at
// the end gives an empty last field; Count() is the number of separators plus one; a field
// beyond the count (or below 1) is empty.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn {

class FieldSplitter {
  public:
    FieldSplitter() = default;
    FieldSplitter(std::string_view text, std::string_view separators) { Split(text, separators); }

    void Split(std::string_view text, std::string_view separators);
    int Count() const { return static_cast<int>(fields_.size()); }
    std::string_view Field(int n) const; // 1-based
    std::string FieldText(int n) const { return std::string(Field(n)); }

  private:
    // Offsets rather than views, so that copies stay valid.
    std::string text_;
    std::vector<std::pair<size_t, size_t>> fields_; // (start, length)
};

} // namespace kvn
