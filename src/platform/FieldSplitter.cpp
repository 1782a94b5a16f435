/*
 * Splits by recording (start, length) pairs over a private copy of the text; Field turns a 1-based
 * index back into a view of that copy.
 */
#include "platform/FieldSplitter.h"

namespace kvn {

void FieldSplitter::Split(std::string_view text, std::string_view separators) {
    text_.assign(text);
    fields_.clear();
    size_t start = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        if (separators.find(text_[i]) != std::string_view::npos) {
            fields_.push_back({start, i - start});
            start = i + 1;
        }
    }
    // This final push means empty text still gives one empty field, and "a,,b" with "," gives a,
    // an empty field, and b.
    fields_.push_back({start, text_.size() - start});
}

std::string_view FieldSplitter::Field(int n) const {
    if (n < 1 || n > Count()) return {};
    const auto& f = fields_[static_cast<size_t>(n - 1)];
    return std::string_view(text_).substr(f.first, f.second);
}

} // namespace kvn
