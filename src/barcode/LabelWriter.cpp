/*
 * Builds the text of each label kind the reader accepts. Caret labels chain "^"-keyed parts after
 * the name and end with "!" and the program; percent labels are commands from a fixed list or
 * numbered sections.
 */
#include "barcode/LabelWriter.h"

#include "util/Strings.h"

namespace kvn {

std::string MakeCaretLabel(const std::string& name, const std::string& field,
                           const PanelSizes& sizes, const std::string& program) {
    std::string label = name;
    auto add = [&](char key, const std::string& value) {
        // Values are trimmed first, so a blank or all-space value adds no "^key" part at all.
        if (!Trim(value).empty()) label += std::string("^") + key + Trim(value);
    };
    add('U', field);
    add('X', sizes.x);
    add('Y', sizes.y);
    add('Z', sizes.z);
    return label + "!" + program;
}

std::string MakeCommandLabel(const std::string& command) {
    // Matching ignores case and outer spaces, so " stop " gives "%STOP%".
    const std::string c = Upper(Trim(command));
    for (const char* known : {"START", "STOP", "END", "CLEAR", "SETPOINT"})
        if (c == known) return "%" + c + "%";
    return {};
}

std::string MakeFieldCard(const std::string& field) {
    return "*" + Trim(field) + "*";
}

std::vector<std::string> MakeSectionLabels(const std::string& name, const std::string& field,
                                           const std::string& v, const PanelSizes& sizes) {
    const bool withSizes =
        !Trim(sizes.x).empty() || !Trim(sizes.y).empty() || !Trim(sizes.z).empty();
    // The section count follows each label's leading digit: name "A", empty field, v "3" and x
    // "10" give "%12A P 3" and "%2210 0 0".
    const std::string n = withSizes ? "2" : "1";
    const std::string f = Trim(field).empty() ? "P" : Trim(field);
    std::vector<std::string> labels{"%1" + n + Trim(name) + " " + f + " " + Trim(v)};
    auto size = [](const std::string& s) { return Trim(s).empty() ? std::string("0") : Trim(s); };
    if (withSizes)
        labels.push_back("%2" + n + size(sizes.x) + " " + size(sizes.y) + " " + size(sizes.z));
    return labels;
}

} // namespace kvn
