#pragma once
// Path splitting. Stored paths may use "\" or "/"; both split. New paths use the host
// separator.
#include <string>
#include <string_view>

namespace kvn {

inline constexpr char kPathSep = '/';

std::string PathOf(std::string_view path);       // up to and including the last separator
std::string NameOf(std::string_view path);       // after the last separator
std::string AddBackslash(std::string_view path); // trimmed, host separator appended if missing
// Converts the separators of a stored path to the host's.
std::string HostPath(std::string_view path);
// A program's path as the station and the compiler hold it: the folder already in host form,
// the name as the file system spells it. Only the host separator splits it, so that a "\"
// in a file's name stays part of the name.
std::string HostDirOf(std::string_view path);  // up to and including the last host separator
std::string HostNameOf(std::string_view path); // after the last host separator

} // namespace kvn
