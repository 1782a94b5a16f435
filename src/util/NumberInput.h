#pragma once
// Operator input that must be a number: the station's one reader (StrictNum) and the words
// every refusal of such input uses.
#include <optional>
#include <string>
#include <string_view>

#include "util/Numbers.h"

namespace kvn {

// Why operator input is no number ("A number is needed here." for an empty text,
// "\"5oo\" is not a number." otherwise); nullopt when StrictNum reads it.
std::optional<std::string> NotANumber(std::string_view text);

} // namespace kvn
