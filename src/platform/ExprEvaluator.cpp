/*
 * Parses expression text by recursive descent and computes values while reading, without building
 * a tree. Each public entry point builds a fresh Parser over the text, and they differ only in how
 * they judge the outcome. Evaluate takes the leading value, EvaluateWhole also demands that the
 * whole text and every name were consumed, and Read reports which fault occurred. The levels call
 * down from Or through And, Comparison, Sum, Product, Unary and Power to Primary. Each level moves
 * pos_ back to a mark when a right operand fails, and flags for unresolved names, excess depth and
 * non-finite values build up over the whole parse.
 */
#include "platform/ExprEvaluator.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kvn {

namespace {

// The machine's degree constant (pi rounded to six decimals, over 180), as in util/Numbers.h.
constexpr double kDeg = 0.017453294444444444;
// Deeper nesting than this is not an expression anyone writes; it ends the parse instead of
// the stack.
constexpr int kMaxDepth = ExprEvaluator::kMaxDepth;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Names start with a letter; bytes outside printable ASCII also count as letters, so that a
// caller may stand private characters in for letters it wants kept from the number reader.
bool IsNameStart(char c) {
    // Bytes from 0x80 up, and control bytes other than tab, newline, carriage return and NUL,
    // count as name starts; tab is a blank and NUL is what Peek gives at the end, so neither may
    // start a name.
    const auto u = static_cast<unsigned char>(c);
    return IsAsciiLetter(c) || c == '_' || u >= 0x80 ||
           (u < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\0');
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigit(c);
}
char Up(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares a with the upper-case word b, ignoring the case of a, so "abs" matches "ABS"; a longer
// or shorter a fails, and b must be upper case to match at all.
bool SameWord(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size(); ++i)
        if (b[i] == '\0' || Up(a[i]) != b[i]) return false;
    return b[i] == '\0';
}

class Parser {
  public:
    Parser(std::string_view text, const ExprEvaluator::Lookup& lookup)
        : s_(text), lookup_(lookup) {}

    // The leading expression's value, or 0 when none parses; trailing text and unresolved names
    // are ignored here.
    double Run() {
        auto v = Or();
        return v ? *v : 0.0;
    }

    std::optional<double> RunWhole() {
        auto v = Or();
        SkipBlanks();
        // Fails on text left after the blanks, on any unresolved name, or when nothing parses;
        // finiteness is left to EvaluateWhole.
        if (!v || pos_ != s_.size() || unresolved_) return std::nullopt;
        return v;
    }

    ExprEvaluator::Reading RunReading() {
        ExprEvaluator::Reading r;
        const auto v = Or();
        SkipBlanks();
        r.whole = v && pos_ == s_.size() && !unresolved_;
        // TooDeep is tested first, so it is the fault reported even when an earlier value also set
        // notFinite_.
        if (tooDeep_)
            r.fault = ExprEvaluator::Fault::TooDeep;
        else if (notFinite_ || (v && !std::isfinite(*v)))
            r.fault = ExprEvaluator::Fault::NotFinite;
        // Any fault forces the value to 0, even when v holds a number.
        r.value = (v && r.fault == ExprEvaluator::Fault::None) ? *v : 0.0;
        return r;
    }

  private:
    using Opt = std::optional<double>;

    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t'))
            ++pos_;
    }
    // Gives NUL past the end, and no level accepts NUL as an operator or an operand start, so the
    // end of the text needs no separate test.
    char Peek(size_t ahead = 0) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }

    // Each level parses a left operand, then operators with right operands; an operator whose
    // right operand does not parse is left unread, so the leading complete expression wins.
    // A level of one-character operators, left to right.
    template <class Apply> Opt Level(std::string_view ops, Opt (Parser::*operand)(), Apply apply) {
        Opt left = (this->*operand)();
        while (left) {
            // The mark is taken before the blanks, so a failed operator also leaves the blanks
            // before it unread; "1+2+" reads 1+2, finds no operand after the last '+', restores
            // pos_ and returns 3.
            const size_t mark = pos_;
            SkipBlanks();
            const char c = Peek();
            if (c == '\0' || ops.find(c) == std::string_view::npos) {
                pos_ = mark;
                break;
            }
            ++pos_;
            Opt right = (this->*operand)();
            if (!right) {
                pos_ = mark;
                break;
            }
            left = Note(apply(c, *left, *right));
        }
        return left;
    }

    Opt Or() {
        return Level("|", &Parser::And,
                     [](char, double a, double b) { return (a != 0 || b != 0) ? 1.0 : 0.0; });
    }

    Opt And() {
        return Level("&", &Parser::Comparison,
                     [](char, double a, double b) { return (a != 0 && b != 0) ? 1.0 : 0.0; });
    }

    Opt Comparison() {
        Opt left = Sum();
        while (left) {
            size_t mark = pos_;
            SkipBlanks();
            enum { None, Eq, Ne, Lt, Gt, Le, Ge } op = None;
            char c = Peek(), d = Peek(1);
            if (c == '=') {
                op = Eq;
            } else if (c == '<') {
                // Two-character operators are tried before their one-character prefix, so "1<=2"
                // is Le and not Lt followed by "=2"; a single '=' is equality. Comparisons chain
                // from the left: 1<2<3 becomes (1<2)<3, which compares 1 with 3.
                op = d == '>' ? Ne : d == '=' ? Le : Lt;
            } else if (c == '>') {
                op = d == '=' ? Ge : Gt;
            }
            if (op == None) {
                pos_ = mark;
                break;
            }
            pos_ += (op == Ne || op == Le || op == Ge) ? 2 : 1;
            Opt right = Sum();
            if (!right) {
                pos_ = mark;
                break;
            }
            const double a = *left, b = *right;
            bool r = false;
            switch (op) {
            case Eq:
                r = a == b;
                break;
            case Ne:
                r = a != b;
                break;
            case Lt:
                r = a < b;
                break;
            case Gt:
                r = a > b;
                break;
            case Le:
                r = a <= b;
                break;
            case Ge:
                r = a >= b;
                break;
            case None:
                break;
            }
            // A comparison always yields 1 or 0, so it needs no Note.
            left = r ? 1.0 : 0.0;
        }
        return left;
    }

    Opt Sum() {
        return Level("+-", &Parser::Product,
                     [](char op, double a, double b) { return op == '+' ? a + b : a - b; });
    }

    Opt Product() {
        return Level("*/", &Parser::Unary,
                     [](char op, double a, double b) { return op == '*' ? a * b : a / b; });
    }

    // Unary signs bind looser than "^": -2^2 is -4.
    Opt Unary() {
        // Unary and Primary frames share one depth count, so both a run of signs such as "----1"
        // and nested parentheses use up kMaxDepth; every exit path decrements depth_ again.
        if (++depth_ > kMaxDepth) {
            --depth_;
            tooDeep_ = true;
            return std::nullopt;
        }
        size_t mark = pos_;
        SkipBlanks();
        Opt v;
        char c = Peek();
        if (c == '+' || c == '-') {
            ++pos_;
            // Signs recurse, so "--2" is 2, and the sign applies to the whole Power below it.
            v = Unary();
            if (v && c == '-') v = -*v;
        } else {
            v = Power();
        }
        // On failure pos_ returns to before the blanks and any sign, so the enclosing level sees
        // nothing consumed.
        if (!v) pos_ = mark;
        --depth_;
        return v;
    }

    // "^" groups from the left (2^3^2 is 64); its right operand may carry a sign.
    Opt Power() {
        Opt left = Primary();
        while (left) {
            size_t mark = pos_;
            SkipBlanks();
            if (Peek() != '^') {
                pos_ = mark;
                break;
            }
            ++pos_;
            Opt right;
            size_t signMark = pos_;
            SkipBlanks();
            // Only one sign is taken after '^', and it applies to a Primary, so 2^-1 is 0.5 but
            // 2^--1 fails at the second '-' and leaves "^--1" unread, giving 2.
            if (Peek() == '+' || Peek() == '-') {
                const bool neg = Peek() == '-';
                ++pos_;
                right = Primary();
                if (right && neg) right = -*right;
            } else {
                pos_ = signMark;
                right = Primary();
            }
            if (!right) {
                pos_ = mark;
                break;
            }
            // An overflow such as 10^400 becomes infinity, and Note records it here.
            left = Note(std::pow(*left, *right));
        }
        return left;
    }

    Opt Primary() {
        if (++depth_ > kMaxDepth) {
            --depth_;
            tooDeep_ = true;
            return std::nullopt;
        }
        size_t mark = pos_;
        SkipBlanks();
        Opt v;
        char c = Peek();
        // A leading '.' starts a number only when a digit follows, so ".5" reads 0.5 and a lone
        // "." reads nothing.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            v = Number();
        } else if (c == '(') {
            ++pos_;
            v = Parenthesised();
        } else if (IsNameStart(c)) {
            v = NameOrCall();
        }
        if (!v) pos_ = mark;
        --depth_;
        return v;
    }

    // After "(": the expression and its ")".
    Opt Parenthesised() {
        Opt v = Or();
        // A missing ')' fails the whole group, so "(1+2" gives no value and Primary backs up to
        // before the '('.
        if (!v) return std::nullopt;
        SkipBlanks();
        if (Peek() != ')') return std::nullopt;
        ++pos_;
        return v;
    }

    Opt Number() {
        size_t start = pos_;
        while (IsDigit(Peek()))
            ++pos_;
        if (Peek() == '.') {
            ++pos_;
            while (IsDigit(Peek()))
                ++pos_;
        }
        // An exponent only when digits follow, so that "2E" leaves the E unread.
        if (Up(Peek()) == 'E') {
            size_t e = 1;
            if (Peek(1) == '+' || Peek(1) == '-') e = 2;
            if (IsDigit(Peek(e))) {
                pos_ += e;
                while (IsDigit(Peek()))
                    ++pos_;
            }
        }
        // Only the scanned span goes to strtod, so what follows the number cannot extend it.
        const std::string text(s_.substr(start, pos_ - start));
        return Note(std::strtod(text.c_str(), nullptr));
    }

    Opt NameOrCall() {
        size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_]))
            ++pos_;
        const std::string_view name = s_.substr(start, pos_ - start);
        const size_t afterName = pos_;
        SkipBlanks();
        if (Peek() == '(') {
            static const char* const kFunctions[] = {"ABS", "INT", "SQR", "SIN",
                                                     "COS", "TAN", "ATN"};
            int fn = -1;
            // The index chosen here picks the case in Apply, so the order of kFunctions must match
            // the switch there.
            for (int i = 0; i < 7; ++i)
                if (SameWord(name, kFunctions[i])) fn = i;
            if (fn >= 0) {
                ++pos_;
                if (Opt arg = Parenthesised()) return Note(Apply(fn, *arg));
            }
        }
        // A function name counts only with '(' after it and a valid argument; otherwise "SIN" and
        // the like fall back to a name lookup, with pos_ just after the name so the '(' stays for
        // the caller.
        pos_ = afterName;
        if (lookup_) {
            // A looked-up value does not pass through Note, so a non-finite value from the
            // callback is caught only if it reaches the final result.
            if (auto v = lookup_(name)) return *v;
        }
        // An unknown name reads as 0 so that parsing goes on; unresolved_ lets RunWhole and
        // RunReading reject the text.
        unresolved_ = true;
        return 0.0;
    }

    static double Apply(int fn, double x) {
        switch (fn) {
        case 0:
            return std::fabs(x);
        case 1:
            return std::floor(x);
        case 2:
            return std::sqrt(x);
        case 3:
            // SIN, COS and TAN scale their argument from degrees by kDeg, and ATN divides its
            // radian result by kDeg to give degrees.
            return std::sin(x * kDeg);
        case 4:
            return std::cos(x * kDeg);
        case 5:
            return std::tan(x * kDeg);
        default:
            return std::atan(x) / kDeg;
        }
    }

    // Remembers a value that is no finite number, even where a later operator hides it.
    double Note(double v) {
        if (!std::isfinite(v)) notFinite_ = true;
        return v;
    }

    std::string_view s_;
    // This holds a reference, so a Parser must not outlive the Lookup it was given; each entry
    // point uses its Parser within one full expression.
    const ExprEvaluator::Lookup& lookup_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool unresolved_ = false; // a name without a value was read as 0
    bool tooDeep_ = false;
    bool notFinite_ = false;
};

} // namespace

ExprEvaluator::Reading ExprEvaluator::Read(std::string_view text, const Lookup& lookup) {
    return Parser(text, lookup).RunReading();
}

double ExprEvaluator::Evaluate(std::string_view text, const Lookup& lookup) {
    const double v = Parser(text, lookup).Run();
    // Division by zero and the like give no number a program could use.
    return std::isfinite(v) ? v : 0.0;
}

std::optional<double> ExprEvaluator::EvaluateWhole(std::string_view text, const Lookup& lookup) {
    const auto v = Parser(text, lookup).RunWhole();
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

} // namespace kvn
