// Printed labels: kvn-label draws every kind of label as a symbol, and a decoder reading the
// picture gets back exactly the bytes the reader would deliver. With KVN_SCREENSHOTS set to
// a directory, the pictures are also left there.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <string>
#include <vector>

#include "../LabelTool.h"
#include "UiApp.h"
#include "platform/AtomicFile.h"
#include "support/ScratchDir.h"

namespace kvn::test {

namespace {

const std::string kPrograms = std::string(KVN_DEMO_HOME) + "/programs/";

// An SVG label as a printer driver would rasterise it: one pixel a printer dot.
std::string Rasterise(const std::string& svg, const std::string& png) {
    QSvgRenderer r(QString::fromStdString(svg));
    QImage image(r.viewBox().size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    r.render(&p);
    p.end();
    image.save(QString::fromStdString(png));
    return png;
}

} // namespace

class LabelSymbolTest : public ::testing::Test {
  protected:
    void SetUp() override { UiApp(); }
    std::string File(const std::string& name) const { return dir_.Dir() + name; }
    // The label's bytes as written for the reader, and the symbol drawn in the same run.
    std::string Label(const std::string& args, const std::string& picture) {
        const std::string raw = File("raw");
        std::remove(raw.c_str());
        LabelTool(args + " --out " + raw + " --symbol " + picture.substr(picture.size() - 3) + " " +
                  picture);
        return ReadWholeFile(raw).value_or("");
    }
    ScratchDir dir_{"kvn_label_symbols"};
};

TEST_F(LabelSymbolTest, EveryKindOfLabelDecodesToTheBytesTheReaderGets) {
    struct Case {
        std::string name, args, symbology;
    };
    const std::vector<Case> cases = {
        {"command", "command start", "CODE-128"},
        {"card", "card S", "CODE-128"},
        {"caret-header", "caret " + kPrograms + "SHELF --field S --header-only", "CODE-128"},
        {"caret-program", "caret " + kPrograms + "GABLE --field A", "QR-Code"},
        {"compressed", "compressed " + kPrograms + "DOOR", "QR-Code"},
        {"compressed-unchecked", "compressed " + kPrograms + "DRAWER --no-check", "QR-Code"},
    };
    for (const Case& c : cases) {
        const std::string png = File(c.name + ".png");
        const std::string bytes = Label(c.args, png);
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(DecodeSymbol(png), bytes) << c.name;
        EXPECT_EQ(SymbologyOf(png), c.symbology) << c.name;
    }
    // A compressed label is binary from its first byte on.
    EXPECT_EQ(static_cast<unsigned char>(DecodeSymbol(File("compressed.png"))[0]), 241);

    const QByteArray shots = qgetenv("KVN_SCREENSHOTS");
    if (!shots.isEmpty())
        for (const char* name : {"caret-header", "compressed"})
            QImage(QString::fromStdString(File(std::string(name) + ".png")))
                .save(QString::fromLocal8Bit(shots) + "/label-" + name + ".png");
}

TEST_F(LabelSymbolTest, SeveralLabelsOfOneFormGetAPictureEach) {
    const std::string bytes = Label("sections SHELF --field T --size 764 300 18", File("part.png"));
    EXPECT_EQ(DecodeSymbol(File("part-1.png")) + DecodeSymbol(File("part-2.png")), bytes);
    EXPECT_EQ(DecodeSymbol(File("part-1.png")), "%12SHELF T ");
}

TEST_F(LabelSymbolTest, SvgSymbolsDecodeOnceRasterised) {
    for (const std::string& args : {std::string("card A"), "compressed " + kPrograms + "DOOR"}) {
        const std::string bytes = Label(args, File("label.svg"));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(DecodeSymbol(Rasterise(File("label.svg"), File("label.png"))), bytes) << args;
    }
}

TEST_F(LabelSymbolTest, ALabelTooLongForOneSymbolIsRefused) {
    std::string program = ReadWholeFile(kPrograms + "GABLE").value_or("");
    while (program.size() < 4000)
        program += "G81 X" + std::to_string(program.size()) + " Y17\r\n";
    {
        std::FILE* f = std::fopen(File("BIG").c_str(), "wb");
        std::fwrite(program.data(), 1, program.size(), f);
        std::fclose(f);
    }
    const std::string err = CommandOutput(std::string(KVN_LABEL_TOOL) + " caret " + File("BIG") +
                                          " --symbol png " + File("big.png") + " 2>&1; echo rc=$?");
    EXPECT_NE(err.find("do not fit one QR Code symbol"), std::string::npos) << err;
    EXPECT_NE(err.find("rc=2"), std::string::npos) << err;
    EXPECT_FALSE(FileExists(File("big.png")));
}

} // namespace kvn::test
