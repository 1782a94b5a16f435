// kvn-label: writes bar-code labels for a label printer or a test.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "barcode/LabelCompression.h"
#include "barcode/LabelWriter.h"
#include "language/ProgramHeader.h"
#include "platform/AtomicFile.h"
#include "util/Paths.h"

namespace {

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
  --gap MS          Pause between the labels of one form (default 500): the reader needs
                    a quiet spell of 200 ms to tell two labels apart.
  --help            This text.
  --version         The version.

Labels are written as raw bytes without line ends; on a terminal each label is followed
by a line feed for reading.
)";

int Fail(const std::string& text) {
    std::cerr << "kvn-label: " << text << "\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace kvn;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string form, operand, field, name, out, v;
    PanelSizes sizes;
    bool headerOnly = false, check = true;
    int gapMs = 500;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "kvn-label " KVN_VERSION "\n";
            return 0;
        } else if (a == "--field") field = next();
        else if (a == "--name") name = next();
        else if (a == "--out") out = next();
        else if (a == "--v") v = next();
        else if (a == "--gap") gapMs = std::stoi(next());
        else if (a == "--header-only") headerOnly = true;
        else if (a == "--no-check") check = false;
        else if (a == "--size") {
            sizes.x = next();
            sizes.y = next();
            sizes.z = next();
        } else if (a == "--program") {
            const ProgramHeader h = ReadProgramHeader(next());
            if (!h.ok) return Fail("not a proper program file");
            sizes = {h.length, h.width, h.thickness};
        } else if (form.empty()) form = a;
        else if (operand.empty()) operand = a;
        else return Fail("unexpected argument " + a);
    }
    if (form.empty() || operand.empty()) {
        std::cerr << kUsage;
        return 2;
    }

    std::vector<std::string> labels;
    if (form == "caret" || form == "compressed") {
        const auto text = ReadWholeFile(operand);
        if (!text) return Fail("cannot read " + operand);
        const ProgramHeader h = ReadProgramHeader(operand);
        if (!h.ok) return Fail(operand + " is not a proper program file");
        const std::string label = MakeCaretLabel(name.empty() ? NameOf(operand) : name, field,
                                                 {h.length, h.width, h.thickness},
                                                 headerOnly ? std::string() : *text);
        labels.push_back(form == "caret" ? label : CompressLabel(label, check));
    } else if (form == "sections") {
        labels = MakeSectionLabels(operand, field, v, sizes);
    } else if (form == "card") {
        labels.push_back(MakeFieldCard(operand));
    } else if (form == "command") {
        labels.push_back(MakeCommandLabel(operand));
        if (labels.back().empty()) return Fail("unknown command " + operand);
    } else {
        return Fail("unknown form " + form);
    }

    std::ofstream file;
    if (!out.empty()) {
        file.open(out, std::ios::binary | std::ios::app);
        if (!file) return Fail("cannot open " + out);
    }
    std::ostream& os = out.empty() ? std::cout : file;
    const bool readable = out.empty() && ::isatty(STDOUT_FILENO);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        os << labels[i];
        if (readable) os << "\n";
        os.flush();
    }
    return os ? 0 : 1;
}
