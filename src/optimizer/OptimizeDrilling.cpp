// Placeholder until the optimizer lands: reports that nothing can be drilled.
#include "optimizer/OptimizeDrilling.h"

namespace kvn {

OptimizerResult OptimizeDrilling(OptimizerInput, CompileStatusLog&, const std::function<void()>&) {
    return {};
}

} // namespace kvn
