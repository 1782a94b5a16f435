#pragma once
#include <string>

namespace kvn {

struct ProgramHeader {
    bool ok = false;                      // a proper program file (header begins with G70 or G71)
    std::string length, width, thickness; // texts as they stand; callers convert
    std::string description;
};

enum class HeaderReader {
    Plain,   // lines are only trimmed
    RunList, // lines are trimmed and cut at their first ";"
};

ProgramHeader ReadProgramHeader(const std::string& path, HeaderReader reader = HeaderReader::Plain);

} // namespace kvn
