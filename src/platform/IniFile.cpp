/*
 * Reads and rewrites sections-and-keys text files line by line. Parse splits the data at LF and
 * drops a trailing CR, and Classify tags each line as a section header, a key line or other text.
 * IniGet walks the tagged lines, noting whether the latest header matches. IniSet edits the line
 * list in place and writes every line back with one line end, so lines it does not touch keep
 * their text.
 */
#include "platform/IniFile.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"

namespace kvn {

namespace {

// Only space and tab count as blanks; other whitespace stays part of names and values.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lowers ASCII letters only, so any other byte, including non-ASCII ones, must match exactly.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The length check comes first because Lower maps one byte to one byte, so names of different
// lengths never match.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

struct Line {
    Line() = default;
    explicit Line(std::string t) : text(std::move(t)) {}
    std::string text; // without its line end
    // Only text is written back; name and value are filled by Classify and mean something only for
    // Section and Key lines.
    enum { Other, Section, Key } kind = Other;
    std::string name;  // section name or key
    std::string value; // key lines
};

// The section name of "[name]" or the key and value of "key=value"; anything else (blank
// lines, comments, stray text) is kept as it stands and never matches.
void Classify(Line& line) {
    std::string_view t = TrimBlanks(line.text);
    // Comment lines are recognised after leading blanks, so "  ; note" is a comment.
    if (t.empty() || t.front() == ';' || t.front() == '#') return;
    if (t.front() == '[') {
        // A "[name" with no closing bracket stays Other, and text after the bracket is ignored, so
        // "[ Main ] x" names "Main".
        size_t close = t.find(']');
        if (close != std::string_view::npos) {
            line.kind = Line::Section;
            line.name = TrimBlanks(t.substr(1, close - 1));
        }
        return;
    }
    // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return;
    line.kind = Line::Key;
    line.name = TrimBlanks(t.substr(0, eq));
    line.value = TrimBlanks(t.substr(eq + 1));
}

struct Parsed {
    std::vector<Line> lines;
    bool crlf = false;
};

// Text after the last LF becomes a final line, while a trailing LF adds no empty line: "a\nb\n"
// gives two lines.
Parsed Parse(const std::string& data) {
    Parsed p;
    size_t start = 0;
    bool first = true;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        size_t next = end == std::string::npos ? data.size() : end + 1;
        if (end == std::string::npos) end = data.size();
        Line line;
        line.text = data.substr(start, end - start);
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            // Only the first line decides the line end that IniSet writes for the whole file.
            if (first) p.crlf = true;
        }
        first = false;
        p.lines.push_back(std::move(line));
        start = next;
    }
    for (Line& line : p.lines)
        Classify(line);
    return p;
}

} // namespace

std::optional<std::string> IniGet(const std::string& path, const std::string& section,
                                  const std::string& key) {
    auto data = ReadWholeFile(path);
    if (!data) return std::nullopt;
    Parsed p = Parse(*data);
    // Key lines before any section header never match, because inSection starts false.
    bool inSection = false;
    for (const Line& line : p.lines) {
        if (line.kind == Line::Section)
            inSection = SameName(line.name, TrimBlanks(section));
        else if (line.kind == Line::Key && inSection && SameName(line.name, TrimBlanks(key)))
            return line.value;
    }
    return std::nullopt;
}

bool IniSet(const std::string& path, const std::string& section, const std::string& key,
            const std::string& value) {
    const std::string_view sec = TrimBlanks(section);
    const std::string_view k = TrimBlanks(key);
    // A line end inside the value would split it into lines of its own.
    std::string v = value;
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';

    Parsed p;
    if (auto data = ReadWholeFile(path))
        p = Parse(*data);
    else if (FileExists(path))
        return false;

    const std::string newLine = std::string(k) + "=" + v;
    // The first section of that name holds the key (later duplicates never answer a read).
    size_t secLine = p.lines.size();
    for (size_t i = 0; i < p.lines.size(); ++i) {
        if (p.lines[i].kind == Line::Section && SameName(p.lines[i].name, sec)) {
            secLine = i;
            break;
        }
    }
    // A new section goes at the end, after a separating blank line unless the last line is already
    // blank.
    if (secLine == p.lines.size()) {
        if (!p.lines.empty() && !TrimBlanks(p.lines.back().text).empty()) p.lines.push_back(Line());
        p.lines.push_back(Line("[" + std::string(sec) + "]"));
        p.lines.push_back(Line(newLine));
    } else {
        // insertAt follows the last key line of the section, so a new key lands after the existing
        // keys and before trailing comments or blank lines; in a section with no keys it goes
        // right after the header.
        size_t insertAt = secLine + 1;
        bool replaced = false;
        // The scan ends at the next section header, so keys of later sections are never replaced.
        for (size_t i = secLine + 1; i < p.lines.size() && p.lines[i].kind != Line::Section; ++i) {
            if (p.lines[i].kind != Line::Key) continue;
            if (SameName(p.lines[i].name, k)) {
                p.lines[i] = Line(newLine);
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
        if (!replaced) p.lines.insert(p.lines.begin() + static_cast<long>(insertAt), Line(newLine));
    }

    // Every line gets a line end, so a file that lacked a final one gains it.
    std::string out;
    const char* eol = p.crlf ? "\r\n" : "\n";
    for (const Line& line : p.lines) {
        out += line.text;
        out += eol;
    }
    return WriteFileAtomic(path, out);
}

} // namespace kvn
