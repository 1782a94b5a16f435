#include "station/FeedOverride.h"

#include <algorithm>
#include <string>

#include "config/Config.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr int kStep = 10;

// A whole number of per cent within [low, high]; otherwise the fallback.
int LimitFrom(const std::string& text, int low, int high, int fallback) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 3) return fallback;
    for (char c : t)
        if (c < '0' || c > '9') return fallback;
    const int v = std::stoi(t);
    return v >= low && v <= high ? v : fallback;
}

} // namespace

FeedOverrideLimits ReadFeedOverrideLimits() {
    FeedOverrideLimits l;
    l.min = LimitFrom(ReadIni("Preferences", "FeedOverrideMin"), 1, 100, l.min);
    l.max = LimitFrom(ReadIni("Preferences", "FeedOverrideMax"), 100, 200, l.max);
    return l;
}

int SteppedFeedOverride(int current, int steps, const FeedOverrideLimits& limits) {
    int v = current;
    if (steps > 0) {
        // From 95 one step up is 100, from 100 it is 110: the steps stay on the tens.
        v = (current / kStep) * kStep + steps * kStep;
    } else if (steps < 0) {
        v = ((current + kStep - 1) / kStep) * kStep + steps * kStep;
    }
    return std::clamp(v, limits.min, limits.max);
}

} // namespace kvn
