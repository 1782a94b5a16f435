#pragma once
// Printable bar-code symbols of labels: a picture (PNG or SVG) for a label printer whose
// symbol holds exactly the bytes the reader delivers, with a caption under it.
#include <string>
#include <vector>

namespace kvn {

// The print head the pictures are sized for: 4 inches (104 mm) at 203 dots per inch, the
// most common width of desktop and industrial label printers.
inline constexpr int kLabelDots = 812;
inline constexpr int kLabelDpi = 203;

enum class SymbolKind { Code128, QrCode };

struct LabelPicture {
    std::string data;                  // the label's bytes, as the reader delivers them
    std::vector<std::string> captions; // lines printed under the symbol
};

// Code 128 when the label is printable ASCII and fits the width with bars of two dots,
// otherwise QR Code in byte mode. Empty message on success.
bool WriteLabelSymbol(const LabelPicture& label, bool svg, const std::string& file,
                      SymbolKind* kind, std::string& message);

} // namespace kvn
