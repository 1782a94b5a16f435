#pragma once
// The limits record read from the "MachineLimits" grid (rows 1..5, X/Y/Z columns 4..6).
namespace kvn {

struct LimitsRec {
    double PosVel[3] = {0, 0, 0}; // positioning velocity X, Y, Z
    double IntVel[3] = {0, 0, 0}; // routing velocity
    double GrvVel[3] = {0, 0, 0}; // groove saw velocity
    double NegLim[3] = {0, 0, 0}; // negative limits
    double PosLim[3] = {0, 0, 0}; // positive limits
};

} // namespace kvn
