/*
 * Evaluates assignment expressions by recursive descent over a string_view. EvalExpression starts
 * a Parser at pos, where Or calls And, And calls Sum, Sum calls Product, Product calls Unary, and
 * Unary calls Primary, so | and ^ bind loosest and * / % tightest. Each level returns nullopt when
 * an operand is missing. The shared pos ends just past the last character consumed, and it becomes
 * the reported end. Variable values come from the caller's VarReader.
 */
#include "sim/SimExpression.h"

#include <cctype>
#include <cmath>
#include <cstdint>

namespace kvn::sim {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class Parser {
  public:
    Parser(std::string_view t, std::size_t p, const VarReader& v) : text(t), pos(p), vars(v) {}

    std::optional<double> Or() {
        auto left = And();
        // | and ^ share one level and apply left to right, so 6|1^3 is (6|1)^3 = 4.
        while (left && pos < text.size() && (text[pos] == '|' || text[pos] == '^')) {
            char op = text[pos++];
            auto right = And();
            if (!right) return std::nullopt;
            auto a = ToInt(*left), b = ToInt(*right);
            left = static_cast<double>(op == '|' ? (a | b) : (a ^ b));
        }
        return left;
    }

    std::string_view text;
    std::size_t pos;
    const VarReader& vars;

  private:
    // Operands are rounded to nearest before any bitwise operator, so 2.6 & 3 becomes 3 & 3 = 3.
    static std::int64_t ToInt(double v) { return static_cast<std::int64_t>(std::llround(v)); }

    std::optional<double> And() {
        auto left = Sum();
        // "&" followed by a digit after a complete operand starts a coordinate-system
        // address only at command level; inside an expression it is the bitwise and.
        while (left && pos < text.size() && text[pos] == '&') {
            ++pos;
            auto right = Sum();
            if (!right) return std::nullopt;
            left = static_cast<double>(ToInt(*left) & ToInt(*right));
        }
        return left;
    }

    std::optional<double> Sum() {
        auto left = Product();
        while (left && pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            char op = text[pos++];
            auto right = Product();
            if (!right) return std::nullopt;
            left = op == '+' ? *left + *right : *left - *right;
        }
        return left;
    }

    std::optional<double> Product() {
        auto left = Unary();
        while (left && pos < text.size() &&
               (text[pos] == '*' || text[pos] == '/' || text[pos] == '%')) {
            char op = text[pos++];
            auto right = Unary();
            if (!right) return std::nullopt;
            // A zero divisor yields 0 for both / and % rather than infinity or NaN, and % uses
            // fmod, so 7.5 % 2 is 1.5.
            if (op == '*')
                left = *left * *right;
            else if (*right == 0)
                left = 0.0;
            else if (op == '/')
                left = *left / *right;
            else
                left = std::fmod(*left, *right);
        }
        return left;
    }

    std::optional<double> Unary() {
        // Signs nest through the recursion, so --3 is 3, and they bind tighter than *, so -2*3 is
        // -6.
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            bool neg = text[pos++] == '-';
            auto v = Unary();
            if (!v) return std::nullopt;
            return neg ? -*v : *v;
        }
        return Primary();
    }

    std::optional<double> Primary() {
        if (pos >= text.size()) return std::nullopt;
        char c = text[pos];
        if (c == '(') {
            ++pos;
            auto v = Or();
            if (!v || pos >= text.size() || text[pos] != ')') return std::nullopt;
            ++pos;
            return v;
        }
        if (c == '$') {
            std::size_t start = ++pos;
            std::uint64_t v = 0;
            while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
                char h = text[pos++];
                // Letters are taken as offsets from 'A', relying on upper-case text: $1F gives
                // 1*16 + 15 = 31.
                v = v * 16 + static_cast<std::uint64_t>(IsDigit(h) ? h - '0' : h - 'A' + 10);
            }
            // A bare $ with no hex digit after it is not an operand.
            if (pos == start) return std::nullopt;
            return static_cast<double>(v);
        }
        // ReadNumber is entered only at a digit or '.', so its blank and sign skipping never
        // applies here, and ".5" reads as 0.5.
        if (IsDigit(c) || c == '.') {
            auto n = ReadNumber(text, pos);
            if (!n) return std::nullopt;
            pos = n->end;
            return n->value;
        }
        if (auto ref = ReadVarRef(text, pos)) {
            pos = ref->end;
            // ParseAssignment passes a reader that returns 0 for every variable, so there this
            // only checks syntax.
            return vars(ref->kind, ref->number);
        }
        // Any other character, a blank included, leaves no operand and fails the whole expression.
        return std::nullopt;
    }
};

} // namespace

// Builds the value digit by digit: " -12.5" skips the blank, sets neg, reads 12, then adds 5*0.1,
// and returns -12.5 with end 6.
std::optional<ExprResult> ReadNumber(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    std::size_t start = pos;
    bool neg = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) neg = text[pos++] == '-';
    double v = 0;
    bool any = false;
    while (pos < text.size() && IsDigit(text[pos])) {
        v = v * 10 + (text[pos++] - '0');
        any = true;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        double scale = 0.1;
        while (pos < text.size() && IsDigit(text[pos])) {
            v += (text[pos++] - '0') * scale;
            scale /= 10;
            any = true;
        }
    }
    // A lone sign or '.' has no digit and is rejected, while "5." is accepted as 5.
    if (!any) {
        (void)start;
        return std::nullopt;
    }
    return ExprResult{neg ? -v : v, pos};
}

std::optional<VarRef> ReadVarRef(std::string_view text, std::size_t pos) {
    // At least the kind letter and one more character are needed.
    if (pos + 1 >= text.size()) return std::nullopt;
    char k = text[pos];
    if (k != 'I' && k != 'P' && k != 'M' && k != 'Q') return std::nullopt;
    std::size_t p = pos + 1;
    int n = 0;
    std::size_t start = p;
    // At most six digits are read, so I1234567 gives number 123456 and ends after the sixth digit.
    while (p < text.size() && IsDigit(text[p]) && p - start < 6)
        n = n * 10 + (text[p++] - '0');
    if (p == start) return std::nullopt;
    return VarRef{k, n, p};
}

std::optional<ExprResult> EvalExpression(std::string_view text, std::size_t pos,
                                         const VarReader& vars) {
    Parser parser(text, pos, vars);
    // Any text after the expression is left for the caller, starting at parser.pos.
    auto v = parser.Or();
    if (!v) return std::nullopt;
    return ExprResult{*v, parser.pos};
}

} // namespace kvn::sim
