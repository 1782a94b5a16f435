/*
 * Typed settings are read from KVN.INI through ReadIni on every call, so nothing is cached.
 * Numeric keys go through ReadIniNumber, which takes the value's leading number and swaps in a
 * default for zero; ToInt then narrows the result. ReadOriginSettings combines EditorOrigin with
 * FrontReference, and it may read one byte of the outside editor's parameter file. The Sequencing
 * functions parse, read and write the same two words, so a written value reads back unchanged.
 */
#include "config/Settings.h"

#include <cmath>
#include <fstream>

#include "config/Config.h"
#include "platform/AtomicFile.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace kvn {

namespace {

int ToInt(double v) {
    // The negated test also catches NaN, since every comparison with NaN is false, so NaN and
    // out-of-range values give 0. lround rounds halves away from zero: 2.5 gives 3.
    if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
    return static_cast<int>(std::lround(v));
}

std::string PathSetting(const char* key) {
    const std::string raw = ReadIni("Paths", key);
    // A value of blanks alone counts as empty, but a non-empty value goes to AddBackslash
    // untrimmed.
    return Trim(raw).empty() ? std::string() : AddBackslash(raw);
}

constexpr const char* kDefaultEditorParFile = "C:\\zephyra\\mod.0\\config\\QUARTZ12.par";

// The origin code the outside editor keeps in the 44th byte of its parameter file; 1 when
// the file is missing or shorter.
int EditorFileOrigin() {
    const std::string path = EditorParFile();
    if (!FileExists(path)) return 1;
    std::ifstream in(path, std::ios::binary);
    char byte = 0;
    // Offset 43 is the 44th byte. A failed seek or read returns 1.
    if (!in.seekg(43) || !in.get(byte)) return 1;
    // The cast through unsigned char keeps bytes above 127 as 128..255 instead of negative
    // numbers.
    return static_cast<unsigned char>(byte);
}

} // namespace

double ReadIniNumber(const std::string& section, const std::string& key, double defaultIfZero) {
    const double v = LeadNum(ReadIni(section, key));
    // A stored "0" also gives the default. Negative values pass through unchanged.
    return v == 0 ? defaultIfZero : v;
}

int CommPort() {
    return ToInt(ReadIniNumber("Communications", "Comm", 1));
}
int BaudRate() {
    return ToInt(ReadIniNumber("Communications", "BaudRate", 38400));
}
int TimeoutMs() {
    return ToInt(ReadIniNumber("Communications", "Timeout", 20000));
}

std::string ProgramsPath() {
    return PathSetting("Programs");
}
std::string FunctionsPath() {
    return PathSetting("Functions");
}
std::string RunListsPath() {
    return PathSetting("RunLists");
}

double EncoderResolution(char axis) {
    // For example, axis 'X' reads the key "EncoderResolutionX".
    return ReadIniNumber("MachineData", std::string("EncoderResolution") + axis, 10);
}

std::string EditorParFile() {
    const std::string v = ReadIni("Preferences", "EditorParFile");
    return v.empty() ? std::string(kDefaultEditorParFile) : v;
}

OriginSettings ReadOriginSettings() {
    OriginSettings s;
    const std::string origin = ReadIni("Preferences", "EditorOrigin");
    // The keyword matches in any case.
    if (Upper(origin) == "ZEPHYRA") {
        s.OriginCode = EditorFileOrigin();
    } else if (!origin.empty()) {
        // A 16-bit integer, rounded as the controller software always did (halves to even).
        double v = std::nearbyint(LeadNum(origin));
        // For example, "70000" is clamped to 32767.
        if (v < -32768) v = -32768;
        if (v > 32767) v = 32767;
        s.OriginCode = static_cast<int>(v);
    }
    // Front reference defaults to on only for origin code 0. An explicit YES or NO overrides that
    // default, and any other text keeps it.
    s.FrontRef = s.OriginCode == 0;
    const std::string front = Upper(ReadIni("MachineData", "FrontReference"));
    if (front == "YES")
        s.FrontRef = true;
    else if (front == "NO")
        s.FrontRef = false;
    return s;
}

bool CompensationEnabled() {
    return Upper(ReadIni("Preferences", "RCEnabled")) == "YES";
}

std::optional<Sequencing> ParseSequencing(std::string_view text) {
    const std::string t = Trim(text);
    if (IEquals(t, "Exact")) return Sequencing::Exact;
    if (IEquals(t, "Shortest")) return Sequencing::Shortest;
    return std::nullopt;
}

Sequencing ReadSequencing() {
    return ParseSequencing(ReadIni("Optimizer", "Sequencing")).value_or(Sequencing::Exact);
}

void WriteSequencing(Sequencing sequencing) {
    // Writes the canonical spelling, which ParseSequencing accepts.
    WriteIni("Optimizer", "Sequencing", sequencing == Sequencing::Shortest ? "Shortest" : "Exact");
}

} // namespace kvn
