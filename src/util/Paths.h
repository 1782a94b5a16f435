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

} // namespace kvn
