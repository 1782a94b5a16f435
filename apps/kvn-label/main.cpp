// kvn-label: writes bar-code labels for a label printer or a test.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "Symbol.h"
#include "barcode/LabelCompression.h"
#include "barcode/LabelWriter.h"
#include "language/ProgramHeader.h"
#include "platform/AtomicFile.h"
#include "util/Numbers.h"
#include "util/Paths.h"
#include "util/Strings.h"

namespace {

// Printed by --help. Without a form and operand it goes to standard error instead.
constexpr const char* kUsage = R"(Usage: kvn-label FORM [ARGUMENTS] [OPTIONS]

Writes bar-code labels as the station's reader expects them.

Forms:
  caret FILE        A caret label naming the program FILE (its file name), with its
                    panel sizes from the program's header and the program text after
                    "!": the station saves the text as the program and adds an entry.
  compressed FILE   The same caret label, compressed: byte 241, the expanded length,
                    check digits, and the zlib stream.
  sections NAME     A multi-part percent label for the program NAME: section 1 (name,
                    field, V) and, with --size or --program, section 2 (X, Y, Z).
  card FIELD        A field card: the field code of the next entry (for example S, A).
  command WORD      A command label: start, stop, end, clear or setpoint.

Options:
  --field CODE      Field code of the entry: N, S, A, T, R, M; W or & for a mirrored field
                    and P for a normal one, chosen by the station. Without it the
                    station chooses a normal field.
  --name NAME       Program name on a caret label (default: the file's name).
  --header-only     A caret label without the program text (the program is already in
                    the station's program directory).
  --no-check        Compressed label without check digits ("000").
  --size X Y Z      Panel sizes for sections.
  --program FILE    Panel sizes for sections from a program's header.
  --v TEXT          The V value of section 1.
  --out PATH        Write to PATH (a file or a serial device) instead of standard output.
  --symbol png|svg FILE
                    Draw each label as a printable bar-code symbol into FILE (FILE-1,
                    FILE-2, ... when a form makes several labels), for a 4-inch label
                    printer at 203 dpi, with the program name and field under it: Code 128
                    for a short label, QR Code (byte mode) for a longer one. The symbol
                    holds exactly the bytes written by --out. Nothing is written to
                    standard output unless --out is given too.
  --gap MS          Pause between the labels of one form (default 500): the reader needs
                    a quiet spell of 200 ms to tell two labels apart.
  --help            This text.
  --version         The version.

Labels are written as raw bytes without line ends; on a terminal each label is followed
by a line feed for reading.
)";

// Exit status 2 means bad input or a failure before any label bytes are written. main returns 1
// only when writing the labels fails.
int Fail(const std::string& text) {
    std::cerr << "kvn-label: " << text << "\n";
    return 2;
}

// An empty or blank field prints as the station's own choice. Otherwise the trimmed code follows
// "Field ".
std::string FieldCaption(const std::string& field) {
    return kvn::Trim(field).empty() ? std::string("Field chosen by the station")
                                    : "Field " + kvn::Trim(field);
}

// A panel size as a number: the header may say more after it.
std::string Size(const std::string& header) {
    // Keeps the leading number of a header's size value, formatted by NumTextTrim, so the caption
    // stays short.
    return kvn::NumTextTrim(kvn::LeadNum(header));
}

// FILE for one label, FILE-1, FILE-2, ... (before the extension) for several.
std::string SymbolFile(const std::string& file, size_t index, size_t count) {
    // A single label keeps the name unchanged. With 3 labels, "out/lab.png" becomes
    // "out/lab-1.png". In "v1.d/lab" the only dot comes before the last slash, so the suffix goes
    // at the end, giving "v1.d/lab-1".
    if (count == 1) return file;
    const size_t slash = file.find_last_of('/');
    size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = file.size();
    return file.substr(0, dot) + "-" + std::to_string(index + 1) + file.substr(dot);
}

} // namespace

int main(int argc, char** argv) {
    using namespace kvn;
    // Options and positional arguments can be mixed in any order. A later --size or --program
    // overrides an earlier one.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string form, operand, field, name, out, v, symbolType, symbolFile;
    PanelSizes sizes;
    bool headerOnly = false, check = true;
    int gapMs = 500;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the following argument. When none is left it returns an empty string, so an
        // option at the end receives an empty value.
        auto next = [&]() -> std::string {
            return i + 1 < args.size() ? args[++i] : std::string();
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "kvn-label " KVN_VERSION "\n";
            return 0;
        } else if (a == "--field")
            field = next();
        else if (a == "--name")
            name = next();
        else if (a == "--out")
            out = next();
        else if (a == "--v")
            v = next();
        else if (a == "--gap")
            gapMs = std::stoi(next());
        else if (a == "--symbol") {
            symbolType = next();
            symbolFile = next();
            if ((symbolType != "png" && symbolType != "svg") || symbolFile.empty())
                return Fail("--symbol needs png or svg and a file name");
        } else if (a == "--header-only")
            headerOnly = true;
        else if (a == "--no-check")
            check = false;
        else if (a == "--size") {
            // Each size is taken as text, unchecked. A missing value stays empty.
            sizes.x = next();
            sizes.y = next();
            sizes.z = next();
        } else if (a == "--program") {
            const ProgramHeader h = ReadProgramHeader(next());
            if (!h.ok) return Fail("not a proper program file");
            // A program's length, width and thickness become the panel's X, Y and Z.
            sizes = {h.length, h.width, h.thickness};
        } else if (form.empty())
            form = a;
        else if (operand.empty())
            operand = a;
        else
            return Fail("unexpected argument " + a);
    }
    if (form.empty() || operand.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    // labels and captions grow together, so index i of one belongs to index i of the other.
    std::vector<std::string> labels;
    std::vector<std::vector<std::string>> captions; // under each label's symbol
    if (form == "caret" || form == "compressed") {
        const auto text = ReadWholeFile(operand);
        if (!text) return Fail("cannot read " + operand);
        const ProgramHeader h = ReadProgramHeader(operand);
        if (!h.ok) return Fail(operand + " is not a proper program file");
        // With --header-only the label gets an empty program text and carries only the name, field
        // and sizes.
        const std::string label =
            MakeCaretLabel(name.empty() ? NameOf(operand) : name, field,
                           {h.length, h.width, h.thickness}, headerOnly ? std::string() : *text);
        labels.push_back(form == "caret" ? label : CompressLabel(label, check));
        // The caption uses the same name as the label, followed by the field and the three sizes
        // from the header.
        captions.push_back({name.empty() ? NameOf(operand) : name,
                            FieldCaption(field) + "  " + Size(h.length) + " x " + Size(h.width) +
                                " x " + Size(h.thickness)});
    } else if (form == "sections") {
        // Section 2 depends on whether sizes is filled, and the caption numbers each part out of
        // the total.
        labels = MakeSectionLabels(operand, field, v, sizes);
        for (size_t i = 0; i < labels.size(); ++i)
            captions.push_back({operand, FieldCaption(field) + "  part " + std::to_string(i + 1) +
                                             " of " + std::to_string(labels.size())});
    } else if (form == "card") {
        labels.push_back(MakeFieldCard(operand));
        captions.push_back({"Field card", FieldCaption(operand)});
    } else if (form == "command") {
        labels.push_back(MakeCommandLabel(operand));
        // An empty label marks a word MakeCommandLabel does not know.
        if (labels.back().empty()) return Fail("unknown command " + operand);
        captions.push_back({Upper(Trim(operand))});
    } else {
        return Fail("unknown form " + form);
    }

    // Every symbol is written before any bytes go out, so a label too long for a symbol stops the
    // run before the device sees anything.
    if (!symbolFile.empty()) {
        for (size_t i = 0; i < labels.size(); ++i) {
            std::string message;
            if (!WriteLabelSymbol({labels[i], captions[i]}, symbolType == "svg",
                                  SymbolFile(symbolFile, i, labels.size()), nullptr, message))
                return Fail(message);
        }
        // --symbol alone writes only pictures. Together with --out it also sends the bytes.
        if (out.empty()) return 0;
    }

    std::ofstream file;
    if (!out.empty()) {
        // Append mode suits both a growing file and a serial device. Binary mode keeps every byte
        // unchanged.
        file.open(out, std::ios::binary | std::ios::app);
        if (!file) return Fail("cannot open " + out);
    }
    std::ostream& os = out.empty() ? std::cout : file;
    // The line feed is added only on a terminal, and never into --out, because the reader takes
    // raw bytes.
    const bool readable = out.empty() && ::isatty(STDOUT_FILENO);
    for (size_t i = 0; i < labels.size(); ++i) {
        // The pause comes only between labels, never before the first or after the last.
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        os << labels[i];
        if (readable) os << "\n";
        // Flushing each label before the pause makes the pause fall between the bytes the device
        // receives.
        os.flush();
    }
    // A stream that failed during writing gives exit status 1.
    return os ? 0 : 1;
}
