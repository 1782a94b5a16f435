/*
 * Decides whether operator text may be stored in a numeric cell or box and, when it may not,
 * builds a two-part notice. For plain numbers, blank text is allowed or refused by the caller's
 * emptyAllowed, and other text must parse whole with StrictNum. Expression boxes always accept
 * blank text, and any other text must evaluate whole with ExprEvaluator.
 */
#include "setup/NumberInput.h"

#include "platform/ExprEvaluator.h"
#include "util/Numbers.h"
#include "util/Strings.h"

namespace kvn {

namespace {

bool Blank(std::string_view text) {
    // Only spaces and tabs count as blank; a line feed makes the text non-blank, so it is checked
    // as a number.
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

std::string Notice(std::string_view text, std::string_view what, std::string_view previous) {
    // e.g. text " 25O0" with previous "2500" gives "\"25O0\" is not a number." and "It keeps
    // 2500.", joined by an empty line.
    const std::string refused = Blank(text)
                                    ? "A number is needed here."
                                    : "\"" + Trim(text) + "\" is not " + std::string(what) + ".";
    const std::string kept =
        Blank(previous) ? "It stays empty." : "It keeps " + Trim(previous) + ".";
    return refused + "\n\n" + kept;
}

} // namespace

const char* SetupGridCaption(SetupGrid grid) {
    switch (grid) {
    case SetupGrid::Tools:
        return "Tool Offsets";
    case SetupGrid::Offsets:
        return "Field Offsets";
    case SetupGrid::Correctors:
        return "Axis Correctors";
    case SetupGrid::Limits:
        return "Machine Limits";
    case SetupGrid::Servos:
        return "Machine Servos";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

bool CellHoldsNumber(SetupGrid grid, int col) {
    switch (grid) {
    case SetupGrid::Tools:
        // Columns 0 and below hold no number in any grid.
        return col >= 2;
    case SetupGrid::Limits:
        return col >= 4;
    default:
        return col >= 1;
    }
}

bool EmptyCellAllowed(SetupGrid grid) {
    return grid != SetupGrid::Servos;
}

std::optional<std::string> NumberRefusal(std::string_view text, bool emptyAllowed,
                                         std::string_view previous) {
    // Blank text is decided by emptyAllowed alone, and any other text must parse in full.
    if (Blank(text) ? emptyAllowed : StrictNum(text).has_value()) return std::nullopt;
    return Notice(text, "a number", previous);
}

std::optional<std::string> ExpressionRefusal(std::string_view text, std::string_view previous) {
    if (Blank(text) || ExprEvaluator::EvaluateWhole(text)) return std::nullopt;
    return Notice(text, "a number or a calculation", previous);
}

} // namespace kvn
