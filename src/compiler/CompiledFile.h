#pragma once
// The compiled file: its name in the "CMP" folder beside the program, its writing, the test
// whether it can be reused, and reading it back for streaming.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Directory of the program + "CMP" + separator + program file name + ".CP" + field.
std::string CompiledFileName(const std::string& program, int field);

// False when the compiled file is missing, older than the program (to the second) or older
// than the change stamp of the machine data.
bool IsCompiledCurrent(const std::string& program, int field);

// The lines, each ended by CR LF.
std::string CompiledText(const std::vector<std::string>& lines);

// Creates the "CMP" folder when missing and replaces the compiled file atomically: until the
// new file is complete the old one stays whole. Returns false when it could not be written.
bool WriteCompiledFile(const std::string& program, int field,
                       const std::vector<std::string>& lines);
// Creates the "CMP" folder when missing; returns the compiled file's name.
std::string MakeCompiledFolder(const std::string& program, int field);
// The same with the text already made (CompiledText's form).
bool WriteCompiledText(const std::string& program, int field, std::string_view text);

// The items of a compiled file: an item ends at a line end or a comma; blanks at both ends
// are removed. Entry 0 is an empty placeholder so that entry 1 is the file's first line.
std::optional<std::vector<std::string>> ReadCompiledLines(const std::string& compiledPath);

} // namespace kvn
