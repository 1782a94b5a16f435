/*
 * Turns a label's bytes into a printable picture of a bar-code symbol with caption lines under it.
 * Choose tries Code 128 for printable ASCII whose bars of two dots fit the 812-dot width, and
 * falls back to a QR Code scaled to whole dots per module. Encode asks zint for a vector layout of
 * rectangles, which Layout owns through a unique_ptr that frees it with ZBarcode_Delete. Paint
 * scales those rectangles onto the dot grid and writes the captions. WriteLabelSymbol makes sure a
 * Qt application exists, then paints either into an SVG generator or into a grayscale PNG tagged
 * with the printer's resolution.
 */
#include "Symbol.h"

#include <zint.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <algorithm>
#include <memory>

namespace kvn {

namespace {

// Code 128 bars two dots wide (0.25 mm) read with any scanner; narrower ones do not print
// cleanly at 203 dpi.
constexpr int kLinearDots = 2;
constexpr int kLinearQuiet = 10;   // modules of white either side
constexpr int kLinearHeight = 120; // 15 mm of bars
// QR modules of at least three dots (0.375 mm); four modules of white around the symbol.
constexpr int kQrMinDots = 3;
// Caps the module size. A 21-module QR Code would otherwise get 812 / 29 = 28 dots per module.
constexpr int kQrMaxDots = 10;
constexpr int kQrQuiet = 4;
// The minimum white above the symbol and below the captions, in dots. Layout::Top raises it when
// the QR quiet zone needs more.
constexpr int kMargin = 24;
// The caption font size in pixels. Each caption line gets a box 30 * 4 / 3 = 40 dots high.
constexpr int kCaptionPx = 30;

// Lets a Zint release zint's symbol on every return path, including the error return in Encode.
struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using Zint = std::unique_ptr<zint_symbol, ZintDeleter>;

// Limits Code 128 to the bytes 32 to 126. Tabs, line ends and bytes above 126 send the label to QR
// Code. An empty string also passes.
bool PrintableAscii(const std::string& data) {
    return std::all_of(data.begin(), data.end(), [](char c) { return c >= 32 && c < 127; });
}

// The symbol's rectangles in zint's vector units, or null with a message.
Zint Encode(const std::string& data, SymbolKind kind, std::string& message) {
    Zint s(ZBarcode_Create());
    s->symbology = kind == SymbolKind::Code128 ? BARCODE_CODE128 : BARCODE_QRCODE;
    s->input_mode = DATA_MODE; // bytes as they are: no character set conversion, no ECI
    s->show_hrt = 0;
    s->whitespace_width = 0;
    s->border_width = 0;
    if (kind == SymbolKind::QrCode) s->option_1 = 1; // level L: the most data per symbol
    // Fills s->vector with the rectangles that Paint draws. Return codes below ZINT_ERROR are
    // warnings and the symbol is still used.
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        s.get(), reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()),
        0);
    if (rc >= ZINT_ERROR) {
        message = s->errtxt;
        return nullptr;
    }
    return s;
}

// Holds the chosen encoding. For QR Code, width and height are equal, both the module count times
// dotsPerModule.
struct Layout {
    Zint symbol;
    SymbolKind kind;
    int dotsPerModule = 0;
    int width = 0, height = 0; // the symbol in dots, quiet zones not counted
    // Gives the white above the symbol, which WriteLabelSymbol also uses below the captions. Code
    // 128 at 2 dots gives max(24, 8) = 24. A QR Code at 10 dots gives max(24, 40) = 40, which
    // keeps its four-module quiet zone.
    int Top() const { return std::max(kMargin, kQrQuiet * dotsPerModule); }
};

// Returns true with `out` filled, or false with a message that states the label's size in bytes.
bool Choose(const std::string& data, Layout& out, std::string& message) {
    if (PrintableAscii(data)) {
        // Code 128's error text is thrown away, because a failure here only means the label falls
        // back to QR Code.
        std::string ignored;
        if (Zint s = Encode(data, SymbolKind::Code128, ignored)) {
            if ((s->width + 2 * kLinearQuiet) * kLinearDots <= kLabelDots) {
                const int width = s->width * kLinearDots;
                out = {std::move(s), SymbolKind::Code128, kLinearDots, width, kLinearHeight};
                return true;
            }
        }
    }
    Zint s = Encode(data, SymbolKind::QrCode, message);
    if (!s) {
        message =
            std::to_string(data.size()) + " bytes do not fit one QR Code symbol (" + message + ")";
        return false;
    }
    // The largest whole module size that fits the symbol plus 4 quiet modules on each side. A
    // 25-module symbol gives min(10, 812 / 33 = 24) = 10 dots. A 177-module symbol gives 812 / 185
    // = 4 dots.
    const int dots = std::min(kQrMaxDots, kLabelDots / (s->width + 2 * kQrQuiet));
    // Fewer than 3 dots per module happens once the symbol plus quiet zones reaches 271 modules.
    if (dots < kQrMinDots) {
        message =
            std::to_string(data.size()) + " bytes need a QR Code symbol too wide for the label";
        return false;
    }
    const int side = s->width * dots;
    out = {std::move(s), SymbolKind::QrCode, dots, side, side};
    return true;
}

int CaptionHeight(const LabelPicture& label) {
    return static_cast<int>(label.captions.size()) * (kCaptionPx * 4 / 3);
}

void Paint(QPainter& p, const Layout& l, const LabelPicture& label, int pictureHeight) {
    p.fillRect(QRect(0, 0, kLabelDots, pictureHeight), Qt::white);
    const zint_vector* v = l.symbol->vector;
    // Maps the vector's whole extent onto the layout's width and height in dots, so zint's units
    // never need to match modules.
    const double sx = double(l.width) / v->width;
    const double sy = double(l.height) / v->height;
    const int top = l.Top();
    const double left = (kLabelDots - l.width) / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Gives hard black-and-white edges, with no grey pixels for the printer to dither.
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
        if (r->colour != -1 && r->colour != 7) continue; // white rectangles leave the ground
        // Whole dots: a printer cannot place half of one.
        const int x0 = qRound(left + r->x * sx), x1 = qRound(left + (r->x + r->width) * sx);
        const int y0 = qRound(top + r->y * sy), y1 = qRound(top + (r->y + r->height) * sy);
        p.drawRect(QRect(x0, y0, x1 - x0, y1 - y0));
    }
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kCaptionPx);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = top + l.height + kMargin / 2;
    bool first = true;
    for (const std::string& line : label.captions) {
        // Only the first caption line is bold. main puts the program name or title there.
        font.setBold(first);
        p.setFont(font);
        first = false;
        p.drawText(QRect(0, y, kLabelDots, kCaptionPx * 4 / 3), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::fromLatin1(line.c_str()));
        y += kCaptionPx * 4 / 3;
    }
}

} // namespace

bool WriteLabelSymbol(const LabelPicture& label, bool svg, const std::string& file,
                      SymbolKind* kind, std::string& message) {
    Layout l;
    if (!Choose(label.data, l, message)) return false;
    // `kind` is optional; main passes null.
    if (kind) *kind = l.kind;

    // The captions need fonts, hence an application; the offscreen platform needs no display.
    std::unique_ptr<QGuiApplication> app;
    // An existing application is reused. One made here is destroyed when the function returns.
    // argc and argv are static because QGuiApplication keeps references to them for as long as it
    // lives.
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "kvn-label";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Adds the top space, symbol, caption gap, caption lines and bottom space. A Code 128 label
    // with two captions gives 24 + 120 + 12 + 80 + 24 = 260 dots.
    const int height = l.Top() + l.height + kMargin / 2 + CaptionHeight(label) + l.Top();
    const QString path = QString::fromLocal8Bit(file.c_str());
    if (svg) {
        QSvgGenerator gen;
        gen.setFileName(path);
        // With the resolution set to 203 dpi, the SVG's physical size comes out as the label's
        // size.
        gen.setResolution(kLabelDpi);
        gen.setSize(QSize(kLabelDots, height));
        gen.setViewBox(QRect(0, 0, kLabelDots, height));
        gen.setTitle(QStringLiteral("Label"));
        QPainter p;
        if (!p.begin(&gen)) {
            message = "cannot write " + file;
            return false;
        }
        Paint(p, l, label, height);
        p.end();
        return true;
    }
    QImage image(kLabelDots, height, QImage::Format_Grayscale8);
    // 203 / 0.0254 = 7992.1, rounded to 7992 dots per metre, so PNG viewers know the picture's
    // printed size.
    constexpr int kDotsPerMetre = int(kLabelDpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    {
        QPainter p(&image);
        Paint(p, l, label, height);
    }
    if (!image.save(path, "PNG")) {
        message = "cannot write " + file;
        return false;
    }
    return true;
}

} // namespace kvn
