/*
 * Byte-wise text helpers in which only the space character counts as a blank and only ASCII
 * letters have case, so nothing depends on locale. Each trim returns an empty string when the
 * input is empty or all blanks. TrimmedLines ends a line at CR, LF or CRLF and trims each line
 * with Trim.
 */
#include "util/Strings.h"

namespace kvn {

std::string TrimLeft(std::string_view s) {
    size_t i = s.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t i = s.find_last_not_of(' ');
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i + 1));
}

std::string Trim(std::string_view s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    size_t b = s.find_last_not_of(' ');
    // b always exists once a does; for "  ab " a is 2 and b is 3, giving substr(2, 2) == "ab".
    return std::string(s.substr(a, b - a + 1));
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IEquals(std::string_view a, std::string_view b) {
    // The size check runs first, so texts of unequal length are never uppercased; only ASCII
    // letters fold, so other bytes must match exactly.
    return a.size() == b.size() && Upper(a) == Upper(b);
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    // substr clamps to s, so a prefix longer than s compares against a shorter piece and fails.
    return s.substr(0, prefix.size()) == prefix;
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    // An empty pattern would match at the same position forever.
    if (from.empty()) return;
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        // Skipping past the inserted text keeps a replacement that contains the pattern from being
        // matched again: "a" to "aa" on "a" gives "aa".
        pos += to.size();
    }
}

std::string RemoveBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ') out.push_back(c);
    return out;
}

std::vector<std::string> TrimmedLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(Trim(cur));
            cur.clear();
            // CRLF counts as one line end, but "a\n\nb" still gives "a", "", "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // Text after the last line end is kept; text that ends in a line end adds no empty line.
    if (!cur.empty()) lines.push_back(Trim(cur));
    return lines;
}

} // namespace kvn
