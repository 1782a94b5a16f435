#pragma once
// The compiled file: its name in the "CMP" folder beside the program, its writing, the test
// whether it can be reused, and reading it back for streaming.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Directory of the program + "CMP" + separator + program file name + ".CP" + field. The
// program's path is a host path whose name is taken literally (see HostNameOf).
std::string CompiledFileName(const std::string& program, int field);

// False when the compiled file is missing, older than the program (to the second) or older
// than the change stamp of the machine data.
bool IsCompiledCurrent(const std::string& program, int field);

// The lines, each ended by CR LF.
std::string CompiledText(const std::vector<std::string>& lines);

// Beside the compiled file: the program line of each of its items, so that what is found in a
// compiled file that is reused later still names the lines of the part program.
std::string SourceMapFileName(const std::string& program, int field);

// Creates the "CMP" folder when missing and replaces the compiled file atomically: until the
// new file is complete the old one stays whole. sourceLines, when given, runs parallel to
// lines and is kept in the source map; without it an earlier map is removed. Returns false
// when the compiled file could not be written (a map that could not be is only missed).
bool WriteCompiledFile(const std::string& program, int field, const std::vector<std::string>& lines,
                       const std::vector<int>* sourceLines = nullptr);
// Creates the "CMP" folder when missing; returns the compiled file's name.
std::string MakeCompiledFolder(const std::string& program, int field);
// The same with the text already made (CompiledText's form).
bool WriteCompiledText(const std::string& program, int field, std::string_view text);
// Writes the source map of a compiled file beside it: sourceLines runs parallel to the lines of
// text (the compiled file as written). Without it, or when it does not fit, an earlier map is
// removed, so that no map outlives its file.
void WriteSourceMap(const std::string& program, int field, std::string_view text,
                    const std::vector<int>* sourceLines);

// The items of a compiled file: an item ends at a line end or a comma; blanks at both ends
// are removed. Entry 0 is an empty placeholder so that entry 1 is the file's first line.
std::optional<std::vector<std::string>> ReadCompiledLines(const std::string& compiledPath);

// The source map of a compiled file whose text and item count are given (entry k for item
// k + 1); empty when there is none or it was written for another content.
std::vector<int> ReadSourceMap(const std::string& program, int field, std::string_view text,
                               size_t items);

struct CompiledRead {
    std::vector<std::string> lines; // as ReadCompiledLines
    // The program line of lines[i] at [i - 1] (0: from no one line); empty when no source map
    // belongs to this very compiled file.
    std::vector<int> sourceLines;
};
// The compiled file of the program and field with its source map, when the map was written
// with this file's content (a map left from another compilation is not used).
std::optional<CompiledRead> ReadCompiled(const std::string& program, int field);

} // namespace kvn
