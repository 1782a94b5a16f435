#pragma once
// Evaluates an expression text to a number. Names are resolved through a callback.
// Grammar (docs/expressions.md): numbers, names, parentheses, unary + and -, ^ * / + -,
// comparisons = <> < > <= >= (non-zero for true), & and | (looser than comparisons), and
// ABS INT SQR SIN COS TAN ATN with angles in degrees. Text it cannot read completely gives the
// value of its leading complete expression; text with none gives 0. Never throws or loops.
#include <functional>
#include <optional>
#include <string_view>

namespace kvn {

class ExprEvaluator {
  public:
    // Returns the value of a name, or nullopt when the name has none (it then reads as 0).
    using Lookup = std::function<std::optional<double>(std::string_view name)>;

    static double Evaluate(std::string_view text, const Lookup& lookup = {});
    // The value only when the whole text is one expression whose every name has a value,
    // and the result is a finite number; nullopt otherwise (a typing mistake, not a 0).
    static std::optional<double> EvaluateWhole(std::string_view text, const Lookup& lookup = {});
};

} // namespace kvn
