// The expression evaluator: any text gives a number, without a throw or a hang.
#include <cstdint>
#include <string_view>

#include "platform/ExprEvaluator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lookup = [](std::string_view name) -> std::optional<double> {
        if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'S') return (name[0] - 'A') * 1.5;
        return std::nullopt;
    };
    volatile double v = kvn::ExprEvaluator::Evaluate(text, lookup);
    v = kvn::ExprEvaluator::Evaluate(text);
    (void)v;
    return 0;
}
