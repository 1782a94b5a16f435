/*
 * Reads the first two non-blank lines of a program file. The first, upper-cased, is the header: it
 * counts as proper only when it starts with G70 or G71, and its second to fourth fields, split at
 * X, Y, Z and T, give the panel sizes. The second line's text between brackets is the description.
 */
#include "language/ProgramHeader.h"

#include "platform/AtomicFile.h"
#include "platform/FieldSplitter.h"
#include "platform/FileScanner.h"
#include "util/Strings.h"

namespace kvn {

ProgramHeader ReadProgramHeader(const std::string& path, HeaderReader reader) {
    ProgramHeader h;
    const auto data = ReadWholeFile(path);
    // A file that cannot be read gives an empty header whose ok is false.
    if (!data) return h;

    auto prepare = [reader](const std::string& line) {
        std::string t = Trim(line);
        if (reader == HeaderReader::RunList) {
            const size_t semi = t.find(';');
            if (semi != std::string::npos) t.resize(semi);
        }
        return t;
    };

    std::string found[2];
    int count = 0;
    for (const std::string& raw : SplitLines(*data)) {
        std::string line = prepare(raw);
        if (Trim(line).empty()) continue;
        found[count++] = std::move(line);
        if (count == 2) break;
    }
    // Fewer than two non-blank lines also leave ok false.
    if (count < 2) return h;

    const std::string header = Upper(Trim(found[0]));
    h.ok = StartsWith(header, "G70") || StartsWith(header, "G71");
    const FieldSplitter words(header, "XYZT");
    h.length = words.FieldText(2);
    h.width = words.FieldText(3);
    h.thickness = words.FieldText(4);
    h.description = FieldSplitter(Trim(found[1]), "()").FieldText(2);
    return h;
}

} // namespace kvn
