#pragma once
// Compressed labels: the first character is byte 241, characters 4 to 8 give the length of
// the expanded text, 9 to 11 the check digits ("000": no check), and the rest is a zlib
// stream. The check digits are characters 3 to 5 of NumText of the stream's CRC-32 read as
// a signed 32-bit number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

inline constexpr char kCompressedLead = '\xF1'; // "ñ"
// Expanded texts up to this length are checked and padded to the buffer size.
inline constexpr int kLabelBufferSize = 23200;
inline constexpr int kCheckedLimit = kLabelBufferSize - 128;

std::int32_t LabelCrc(std::string_view data);
// The three check digits for compressed data.
std::string LabelCheckDigits(std::string_view data);

// The files of the long labels' route, in the home directory; both stay after use, for the
// plant's own tools.
inline constexpr const char* kCompressedFile = "Temp.Cmp";
inline constexpr const char* kExpandedFile = "Temp.Dat";

struct Expansion {
    std::optional<std::string> text; // nullopt: refused
    std::string fileError;           // why the file route failed; empty for damaged data
};

// The expanded text, or nullopt when the check digits do not match or the data do not
// expand ("Label Data Dammaged"). Texts up to kCheckedLimit are checked and come back
// padded with blanks to the buffer size. Longer ones take the file route: the data are
// written to home + kCompressedFile, expanded from that file into home + kExpandedFile,
// and its content is returned, unchecked (the stream's own checksum still refuses damage).
Expansion ExpandLabel(std::string_view label, const std::string& home);

// The compressed form of a text, with check digits unless check is false ("000").
std::string CompressLabel(std::string_view text, bool check = true);

} // namespace kvn
