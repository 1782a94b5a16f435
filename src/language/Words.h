#pragma once
// Reading the words of a statement: the number after a letter, the G word numbers, and the
// private characters that stand in for parameter words and for the letters D and E.
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Markers for "R50=", "R51=", "R52=", "R54=": control characters that no program holds, so
// that one separator character finds the word and the "=" rewrite leaves it alone.
inline constexpr char kMarkR50 = '\x01';
inline constexpr char kMarkR51 = '\x02';
inline constexpr char kMarkR52 = '\x03';
inline constexpr char kMarkR54 = '\x04';
// Stand-ins for D and E inside expressions, so that the evaluator cannot read them as
// exponent letters; the variable lookup maps them back.
inline constexpr char kPrivateD = '\x05';
inline constexpr char kPrivateE = '\x06';

inline bool IsMarker(char c) {
    return c >= kMarkR50 && c <= kMarkR54;
}
inline bool IsUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The text between the first and the second occurrence of sep (the second piece of the text
// split at sep); empty when sep does not occur.
std::string_view SecondPiece(std::string_view text, char sep);
// The leading number of the second piece: the value written after a word letter; 0 when
// the letter is absent.
double WordValue(std::string_view text, char letter);
inline bool HasLetter(std::string_view text, char letter) {
    return text.find(letter) != std::string_view::npos;
}
// The number of the first G word of a line; 0 when the line has none.
double FirstGWord(std::string_view line);

// Integer conversions that never overflow: RoundInt rounds halves to even (as an assignment
// to an integer does), IntFloor drops the fraction downwards. NaN gives 0; values beyond the
// range are clamped.
int RoundInt(double v);
long long IntFloor(double v);

// Replaces every D and E by their private stand-ins.
std::string HideExponentLetters(std::string_view text);

// The text with the parameter markers written back as the author wrote them ("R54=").
std::string ShownWords(std::string_view text);

// A word of a statement whose text is not what the compiler reads from it.
struct WordProblem {
    enum Kind {
        NotWhollyNumber, // "Y5O": read by its leading number
        NotFinite,       // "Xnan", "X1E400": no number the machine can go to
    } kind = NotWhollyNumber;
    std::string word;  // as written, parameter words shown as "R54=" and so on
    double readAs = 0; // the leading number the compiler reads (NotWhollyNumber)
};
// The number words of a statement (the letters the compiler reads, and the parameter
// markers) whose text is not one number: a word runs up to the next of these letters, text in
// parentheses is a remark, and the T word is a list of spindles with a syntax of its own.
std::vector<WordProblem> CheckNumberWords(std::string_view line);

} // namespace kvn
