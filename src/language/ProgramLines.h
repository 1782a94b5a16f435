#pragma once
// Reads a program file line by line, a block at a time, so that the size of the program does
// not matter: a line ends at a line feed, one carriage return before it is dropped, and a
// final line feed starts no further line.
#include <functional>
#include <string>

namespace kvn {

// Hands each line in turn to handler (which may change it). False when the file is not a
// readable regular file, or when reading fails part way.
bool ForEachProgramLine(const std::string& path, const std::function<void(std::string&)>& handler);

} // namespace kvn
