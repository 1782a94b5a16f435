/*
 * Reads the values written after word letters, converts doubles to integers without overflow,
 * swaps D and E for private characters, and writes parameter markers back as text.
 * CheckNumberWords combines these: it blanks remarks, splits a line at the letters of IsWordStart
 * and tests each word's text with StrictNum and strtod. ShownWords then gives each problem word as
 * the author wrote it.
 */
#include "language/Words.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

// Example: "G1X5Y2" split at 'X' gives "5Y2"; with no second occurrence the piece runs to the end
// of the text.
std::string_view SecondPiece(std::string_view text, char sep) {
    const size_t a = text.find(sep);
    if (a == std::string_view::npos) return {};
    const size_t b = text.find(sep, a + 1);
    return text.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
}

// Only the text up to a second occurrence of the letter is read: "X10Y5X3" with 'X' reads the
// leading number of "10Y5".
double WordValue(std::string_view text, char letter) {
    const size_t a = text.find(letter);
    if (a == std::string_view::npos) return 0;
    return LeadNum(SecondPiece(text, letter));
}

double FirstGWord(std::string_view line) {
    return WordValue(line, 'G');
}

int RoundInt(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    const double r = std::nearbyint(v);
    if (r <= lo) return std::numeric_limits<int>::min();
    if (r >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

long long IntFloor(double v) {
    if (std::isnan(v)) return 0;
    const double f = std::floor(v);
    // 9e18 lies inside the long long range (about 9.22e18), so the clamped casts are defined.
    if (f <= -9.0e18) return static_cast<long long>(-9.0e18);
    if (f >= 9.0e18) return static_cast<long long>(9.0e18);
    return static_cast<long long>(f);
}

std::string HideExponentLetters(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c == 'D')
            c = kPrivateD;
        else if (c == 'E')
            c = kPrivateE;
    }
    return s;
}

std::string ShownWords(std::string_view text) {
    std::string s;
    s.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case kMarkR50:
            s += "R50=";
            break;
        case kMarkR51:
            s += "R51=";
            break;
        case kMarkR52:
            s += "R52=";
            break;
        case kMarkR54:
            s += "R54=";
            break;
        default:
            s.push_back(c);
        }
    }
    return s;
}

namespace {

// The letters whose words the compiler reads as numbers (and T, read as a spindle list).
bool IsWordStart(char c) {
    switch (c) {
    case 'G':
    case 'X':
    case 'Y':
    case 'Z':
    case 'P':
    case 'F':
    case 'T':
    case 'U':
    case 'I':
    case 'J':
    case 'K':
    case 'A':
    case 'Q':
    case 'R':
    case 'S':
        return true;
    default:
        return IsMarker(c);
    }
}

} // namespace

std::vector<WordProblem> CheckNumberWords(std::string_view line) {
    // Upper case as the compiler reads it; remarks in parentheses blanked out.
    std::string up = Upper(line);
    // Nested remarks stay blank until the outermost ")" closes; a ")" with no open "(" is left as
    // it is.
    int depth = 0;
    for (char& c : up) {
        if (c == '(') {
            ++depth;
            c = ' ';
        } else if (c == ')' && depth > 0) {
            --depth;
            c = ' ';
        } else if (depth > 0) {
            c = ' ';
        }
    }
    std::vector<WordProblem> out;
    for (size_t i = 0; i < up.size(); ++i) {
        if (!IsWordStart(up[i])) continue;
        const char letter = up[i];
        // "NAN" and "INF" hold word letters of their own (A, I): look for them first.
        size_t k = i + 1;
        while (k < up.size() && (up[k] == ' ' || up[k] == '+' || up[k] == '-'))
            ++k;
        if (letter != 'T' && letter != 'G' &&
            (up.compare(k, 3, "NAN") == 0 || up.compare(k, 3, "INF") == 0)) {
            k += up.compare(k, 8, "INFINITY") == 0 ? 8 : 3;
            WordProblem p;
            p.kind = WordProblem::NotFinite;
            p.word = ShownWords(Trim(line.substr(i, k - i)));
            out.push_back(std::move(p));
            i = k - 1;
            continue;
        }
        // The word ends only at a word-start letter, so in "Y5O" the text is "5O", not a strict
        // number, and is reported as read as 5.
        size_t j = i + 1;
        while (j < up.size() && !IsWordStart(up[j]))
            ++j;
        if (letter == 'T') {
            i = j - 1;
            continue;
        }
        // Blanks and tabs are dropped before the test, so spacing inside a word is no problem by
        // itself.
        std::string t = RemoveBlanks(std::string_view(up).substr(i + 1, j - i - 1));
        t.erase(std::remove(t.begin(), t.end(), '\t'), t.end());
        // The slash form of the mirror words (G56/).
        if (letter == 'G' && !t.empty() && t.back() == '/') t.pop_back();
        auto problem = [&](WordProblem::Kind kind, double readAs) {
            WordProblem p;
            p.kind = kind;
            p.readAs = readAs;
            p.word = ShownWords(Trim(line.substr(i, j - i)));
            out.push_back(std::move(p));
        };
        if (StrictNum(t)) {
            // Without an exponent, a number of fewer than 300 digits cannot overflow.
            const bool exponent = t.find_first_of("DE") != std::string::npos;
            // Text that begins with "&" is not tested for overflow. For the rest, D becomes E so
            // strtod reads the exponent: "1D400" overflows to infinity and is reported NotFinite.
            if ((exponent || t.size() >= 300) && t.rfind("&", 0) != 0) {
                std::string c = t;
                for (char& ch : c)
                    if (ch == 'D') ch = 'E';
                if (!std::isfinite(std::strtod(c.c_str(), nullptr)))
                    problem(WordProblem::NotFinite, 0);
            }
        } else {
            problem(WordProblem::NotWhollyNumber, LeadNum(t));
        }
        i = j - 1;
    }
    return out;
}

} // namespace kvn
