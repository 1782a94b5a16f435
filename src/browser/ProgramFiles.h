#pragma once
// The file side of the program selection dialog: which files are part programs, the
// one-line summary of a program, and whether a directory's drive can be used.
#include <string>
#include <vector>

namespace kvn {

// Part programs carry no extension: the regular files of dir whose name has no ".", sorted.
// An unreadable directory lists nothing.
std::vector<std::string> ListPrograms(const std::string& dir);
// Every regular file of dir, sorted (the clipboard folder's list).
std::vector<std::string> ListFiles(const std::string& dir);

inline constexpr const char* kNotProperText = "   ** Not a proper program file **";
inline constexpr const char* kUnreadableText = "   *** Not a proper program file ***";
inline constexpr const char* kNoDescription = " -*--*- ";

// "DESCRIPTION | X<length> Y<width> Z<thickness>" from the program's first two non-blank
// lines, or one of the two "Not a proper program file" texts.
std::string ProgramSummary(const std::string& path);

// A path the dialog can use: absolute, written with either slash.
bool IsAbsolutePath(const std::string& path);
// The drive is ready when the path's root can be read.
bool RootReadable(const std::string& path);

} // namespace kvn
