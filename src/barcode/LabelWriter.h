#pragma once
// The labels a label printer (or a test) writes for the reader: caret labels that name a
// program and may carry it whole, percent labels (commands, field cards, multi-part labels)
// and the compressed form of a caret label.
#include <string>
#include <vector>

namespace kvn {

struct PanelSizes {
    std::string x, y, z; // as the program header gives them; empty leaves a size out
};

// NAME^U<field>^X<x>^Y<y>^Z<z>!<program>; an empty field or size is left out.
std::string MakeCaretLabel(const std::string& name, const std::string& field,
                           const PanelSizes& sizes, const std::string& program);

// "%START%", "%STOP%", "%END%", "%CLEAR%", "%SETPOINT%"; empty for an unknown command.
std::string MakeCommandLabel(const std::string& command);

// "*<field>*": the field of the next entry.
std::string MakeFieldCard(const std::string& field);

// A multi-part label: section 1 (name, field, V) and, when sizes are given, section 2.
// An empty field reads as "P" (a normal field, chosen automatically).
std::vector<std::string> MakeSectionLabels(const std::string& name, const std::string& field,
                                           const std::string& v, const PanelSizes& sizes);

} // namespace kvn
