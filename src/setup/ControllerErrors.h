#pragma once
// The controller's error replies as the operator reads them: the number and what it means.
// An error reply is the bell, "ERR" and three digits; the link delivers it as the reply text
// and raises its error event with the same number.
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

struct PmacErrorState;

// The number of an error reply ("\aERR003" gives 3); nullopt for any other reply.
std::optional<int> ErrorReplyNumber(std::string_view reply);

// The number of the link's pending error when it is an error reply of the controller (not a
// failure of the link itself).
std::optional<int> PendingControllerError(const PmacErrorState& errors);

// What the controller means by an error number; empty for a number we have no meaning for.
std::string ErrorMeaning(int number);

// "Error 3: unrecognised command"; a number without a known meaning shows the reply itself,
// "Error 17 (reply ERR017)".
std::string ControllerErrorText(int number);

// The pending error of the link for the operator: a controller error reply as above, a
// communication failure as "Communication error: Timeout". Empty when nothing is pending.
std::string PendingErrorText(const PmacErrorState& errors);

} // namespace kvn
