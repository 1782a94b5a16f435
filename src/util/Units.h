#pragma once
// Units of length.

namespace kvn {

// Millimetres in an inch: programs of small panels are dimensioned in inches.
inline constexpr double kMmPerInch = 25.4;

} // namespace kvn
