/*
 * Asks the operator whether a program whose compiled file leaves the travel may run, once per
 * program and field until Forget.
 */
#include "station/TravelQuestions.h"

#include <algorithm>

#include "compiler/CompilerSession.h"
#include "station/StationDoors.h"
#include "toolpath/CompileReport.h"
#include "util/Paths.h"

namespace kvn {

bool TravelQuestions::Allows(const std::string& source, int field,
                             const std::vector<TravelFinding>* known) {
    const std::pair<std::string, int> key{source, field};
    // An already-asked pair returns true without a second question, whatever the answer was.
    if (std::find(asked_.begin(), asked_.end(), key) != asked_.end()) return true;
    asked_.push_back(key);
    const std::vector<TravelFinding> findings =
        known ? *known : CheckCompiledTravel(source, field, doors_.Compiler().Machine());
    if (findings.empty()) return true;
    return doors_.AskYesNo(TravelQuestion(NameOf(HostPath(source)), findings), "Travel check");
}

} // namespace kvn
