#pragma once
// Typed reads of the keys of KVN.INI, with their defaults, so that no caller repeats them.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// Numeric value of a key (its leading number), with a default used when the value reads as 0
// (a missing key included).
double ReadIniNumber(const std::string& section, const std::string& key, double defaultIfZero = 0);

int CommPort();  // "Communications"/"Comm", 1 also for 0
int BaudRate();  // "Communications"/"BaudRate", 38400 also for 0
int TimeoutMs(); // "Communications"/"Timeout", 20000 also for 0

std::string ProgramsPath();  // "Paths"/"Programs" through AddBackslash (empty stays empty)
std::string FunctionsPath(); // "Paths"/"Functions"
std::string RunListsPath();  // "Paths"/"RunLists"

double EncoderResolution(char axis); // 'X', 'Y', 'Z'; 10 also for 0

// The outside editor's parameter file (its 44th byte gives the origin code).
std::string EditorParFile(); // "Preferences"/"EditorParFile", default the editor's own path

struct OriginSettings {
    int OriginCode = 1;
    bool FrontRef = false;
    bool FaceSwap() const {
        return (FrontRef && OriginCode == 1) || (!FrontRef && OriginCode != 1);
    }
};
// "Preferences"/"EditorOrigin" and "MachineData"/"FrontReference"; read once at start-up.
OriginSettings ReadOriginSettings();

// "Preferences"/"RCEnabled" reads "YES" in any case.
bool CompensationEnabled();

// The order of the drilling head's strokes: Exact keeps the optimizer's own nearest-neighbour
// order, Shortest improves it for less head travel.
enum class Sequencing { Exact, Shortest };
// "Exact" or "Shortest" in any case; nullopt for any other text.
std::optional<Sequencing> ParseSequencing(std::string_view text);
// "Optimizer"/"Sequencing"; Exact also when the key is missing or unknown.
Sequencing ReadSequencing();
void WriteSequencing(Sequencing sequencing);

} // namespace kvn
