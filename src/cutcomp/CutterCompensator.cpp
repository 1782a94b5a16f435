// Placeholder until the compensation lands: drops the empty first element and passes every
// statement through unchanged.
#include "cutcomp/CutterCompensator.h"

namespace kvn {

struct CutterCompensator::State {};

CutterCompensator::CutterCompensator() : state_(std::make_unique<State>()) {}
CutterCompensator::~CutterCompensator() = default;

void CutterCompensator::CompensateProgram(std::vector<std::string>& statements, CompileStatusLog&,
                                          const RadiusMessage&) {
    if (!statements.empty() && statements.front().empty())
        statements.erase(statements.begin());
}

} // namespace kvn
