#pragma once
// Arithmetic of assignments such as "P1=5", "I122= .5" and "M601=M601^1": numbers, $hex,
// I/P/M/Q variables, + - * / %, bitwise & | ^, parentheses. Blanks end an expression (a
// blank right after "=" is skipped by the caller), so several commands share a line.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

namespace kvn::sim {

using VarReader = std::function<double(char kind, int number)>;

struct ExprResult {
    double value = 0;
    std::size_t end = 0; // index just past the expression
};

// text is upper case; parsing starts at pos. nullopt when no expression starts there.
std::optional<ExprResult> EvalExpression(std::string_view text, std::size_t pos,
                                         const VarReader& vars);

// Plain signed decimal number (no variables) starting at pos; blanks before it are skipped.
std::optional<ExprResult> ReadNumber(std::string_view text, std::size_t pos);

// Variable reference "I122" etc. at pos: kind letter and number.
struct VarRef {
    char kind = 0;
    int number = 0;
    std::size_t end = 0;
};
std::optional<VarRef> ReadVarRef(std::string_view text, std::size_t pos);

} // namespace kvn::sim
