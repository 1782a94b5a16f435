#pragma once
// The configuration file AppDir + "KVN.INI". No cache: a value written anywhere is seen by
// the next read anywhere.
#include <string>

namespace kvn {

// The home directory, with a trailing separator. Set once at start-up.
const std::string& AppDir();
void SetAppDir(const std::string& dir);

// The home directory for a process, first found of: "--home DIR" from the arguments,
// $KVN_HOME, the directory of the executable when it holds KVN.INI (a home laid beside the
// program), the user's data home (UserDataHome), made on the first start as a copy of the demo
// home. Removes "--home DIR" from argv when present. A home made now is reported by one line
// on standard error, which is the station's log.
std::string ResolveAppDir(int& argc, char** argv);

struct ResolvedHome {
    std::string dir;  // with the trailing separator
    std::string note; // the line for the log when the home was made on this start, else empty
};
// ResolveAppDir for an executable in exeDir, telling instead of printing.
ResolvedHome ResolveHome(int& argc, char** argv, const std::string& exeDir);

// The directory of the running executable (empty when it cannot be found).
std::string ExecutableDir();
// "$XDG_DATA_HOME/korvane", or "$HOME/.local/share/korvane" when XDG_DATA_HOME is unset or not
// absolute; empty when neither gives an absolute directory.
std::string UserDataHome();
// The demo home that belongs to an executable in exeDir: PREFIX/share/korvane/home of an
// installed program, or demo/home of the source tree a build directory lies in; empty when
// there is none.
std::string FindDemoHome(const std::string& exeDir);
// Returns the note for the log when it made dir now: a copy of demoHome, or an empty home when
// demoHome is empty or cannot be copied. An existing dir is left as it is (empty note). The copy
// is made beside dir and renamed into place, so a broken copy never passes for a home.
std::string MakeHomeIfMissing(const std::string& dir, const std::string& demoHome);
std::string IniPath(); // AppDir() + "KVN.INI"

// Empty when the file, the key or the value is missing, or the value is "END.-"; at most 79
// characters; never fails.
std::string ReadIni(const std::string& section, const std::string& key);
// Creates the file, section or key as needed; a failed write is silent.
void WriteIni(const std::string& section, const std::string& key, const std::string& value);

} // namespace kvn
