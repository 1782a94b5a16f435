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

    // What a reading found, for a caller that must not take a failed value for a 0.
    enum class Fault {
        None,
        NotFinite, // a value overflowed or is no number (10^400, 1/0, SQR(-1))
        TooDeep,   // nesting beyond the depth the evaluator reads
    };
    struct Reading {
        double value = 0; // as Evaluate gives it (0 on a fault)
        Fault fault = Fault::None;
        bool whole = false; // the whole text was one expression, every name had a value
    };
    static Reading Read(std::string_view text, const Lookup& lookup = {});
    // The deepest nesting of parentheses, signs and operands that is read.
    static constexpr int kMaxDepth = 200;
};

} // namespace kvn
