#pragma once
// The sections-and-keys file store behind ReadIni / WriteIni: sections and keys match
// without regard to case, blanks around keys and at both ends of values are not part of
// them, and a write keeps every other line (unknown sections, comments, order).
#include <optional>
#include <string>

namespace kvn {

// The stored value, or nullopt when the file, the section or the key is missing.
std::optional<std::string> IniGet(const std::string& path, const std::string& section,
                                  const std::string& key);
// Sets the value, creating the file, section or key as needed; the file is replaced
// atomically. Returns false on failure.
bool IniSet(const std::string& path, const std::string& section, const std::string& key,
            const std::string& value);

} // namespace kvn
