#pragma once
// The configuration file AppDir + "KVN.INI". No cache: a value written anywhere is seen by
// the next read anywhere.
#include <string>

namespace kvn {

// The home directory, with a trailing separator. Set once at start-up.
const std::string& AppDir();
void SetAppDir(const std::string& dir);
// The home directory for a process: "--home DIR" from the arguments, else $KVN_HOME, else the
// directory of the executable. Removes "--home DIR" from argv when present.
std::string ResolveAppDir(int& argc, char** argv);
std::string IniPath(); // AppDir() + "KVN.INI"

// Empty when the file, the key or the value is missing, or the value is "END.-"; at most 79
// characters; never fails.
std::string ReadIni(const std::string& section, const std::string& key);
// Creates the file, section or key as needed; a failed write is silent.
void WriteIni(const std::string& section, const std::string& key, const std::string& value);

} // namespace kvn
