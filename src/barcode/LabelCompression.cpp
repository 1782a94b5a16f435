/*
 * Builds and expands compressed labels with zlib. ExpandLabel reads the length and check fields,
 * refuses lengths outside 0 to 99999, and sends texts longer than kCheckedLimit through two files
 * in the home directory; shorter ones are checked against LabelCheckDigits and inflated into a
 * buffer of kLabelBufferSize. CompressLabel writes the same layout, so a label it makes can be
 * expanded back.
 */
#include "barcode/LabelCompression.h"

#include <zlib.h>

#include <cmath>
#include <vector>

#include "platform/AtomicFile.h"
#include "util/Numbers.h"

namespace kvn {

namespace {
constexpr int kMaxExpanded = 99999; // five digits of length
}

std::int32_t LabelCrc(std::string_view data) {
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    // The unsigned CRC-32 is reinterpreted as signed, so values of 0x80000000 and above come out
    // negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(crc));
}

std::string LabelCheckDigits(std::string_view data) {
    std::string digits = NumText(double(LabelCrc(data))).substr(0, 5);
    // Keeps the characters from index 2 of the first five, i.e. characters 3 to 5 of the number's
    // text; a text of two characters or fewer gives no digits at all.
    digits = digits.size() > 2 ? digits.substr(2) : std::string();
    // A CRC below 1000 in size has fewer digits; blanks stand in for the missing ones.
    digits.resize(3, ' ');
    return digits;
}

namespace {

// A zlib stream expanded into at most size bytes; nullopt when it does not expand.
std::optional<std::string> Inflate(std::string_view data, size_t size) {
    // uncompress fails when the stream expands past out's size, so size is a hard limit; at least
    // one byte keeps data() usable when size is 0.
    std::vector<Bytef> out(std::max<size_t>(size, 1));
    uLongf outLength = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &outLength, reinterpret_cast<const Bytef*>(data.data()),
                   static_cast<uLong>(data.size())) != Z_OK)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out.data()), outLength);
}

Expansion ExpandThroughFiles(std::string_view data, size_t length, const std::string& home) {
    // Each file is replaced whole, so a tool reading it never sees half a label.
    const std::string cmp = home + kCompressedFile, dat = home + kExpandedFile;
    // The data go through the file and are read back before inflating, so what is expanded is what
    // the file holds; the label's length field is the output limit.
    if (!WriteFileAtomic(cmp, data)) return {std::nullopt, "Cannot write " + cmp};
    const auto stored = ReadWholeFile(cmp);
    if (!stored) return {std::nullopt, "Cannot read " + cmp};
    auto text = Inflate(*stored, length);
    // An inflate failure returns an empty fileError, which the caller reports as damaged data.
    if (!text) return {};
    if (!WriteFileAtomic(dat, *text)) return {std::nullopt, "Cannot write " + dat};
    auto written = ReadWholeFile(dat);
    if (!written) return {std::nullopt, "Cannot read " + dat};
    return {std::move(written), {}};
}

} // namespace

Expansion ExpandLabel(std::string_view label, const std::string& home) {
    // Character 0 is the lead, 1 and 2 are not read, 3 to 7 the length, 8 to 10 the check digits,
    // 11 on the stream; a label too short for a field leaves that field empty.
    const std::string_view lengthText = label.size() > 3 ? label.substr(3, 5) : std::string_view();
    const long length = std::lround(LeadNum(lengthText));
    const std::string_view check = label.size() > 8 ? label.substr(8, 3) : std::string_view();
    const std::string_view data = label.size() > 11 ? label.substr(11) : std::string_view();
    if (length < 0 || length > kMaxExpanded) return {};
    // Example: a length of 23073 is above kCheckedLimit (23200 - 128 = 23072) and takes the
    // unchecked file route; 23072 stays on the checked route.
    if (length > kCheckedLimit) return ExpandThroughFiles(data, static_cast<size_t>(length), home);

    if (check != "000" && check != LabelCheckDigits(data)) return {};
    auto text = Inflate(data, kLabelBufferSize);
    if (!text) return {};
    // Short texts are padded with blanks to the full 23200 characters; the length field is not
    // used to trim them.
    text->resize(kLabelBufferSize, ' ');
    return {std::move(text), {}};
}

std::string CompressLabel(std::string_view text, bool check) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    const std::string data(reinterpret_cast<const char*>(out.data()), size);
    std::string length = std::to_string(text.size());
    // Zero-pads the length to five digits, so 120 becomes "00120"; the two blanks after the lead
    // fill characters 1 and 2.
    length.insert(0, 5 - std::min<size_t>(5, length.size()), '0');
    return std::string(1, kCompressedLead) + "  " + length +
           (check ? LabelCheckDigits(data) : std::string("000")) + data;
}

} // namespace kvn
