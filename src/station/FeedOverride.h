#pragma once
// The operator's feed-rate override during a run: whole per cent, moved in steps of 10 and
// kept within the limits of KVN.INI ([Preferences] FeedOverrideMin and FeedOverrideMax, 10 and
// 150 by default). 100 always lies within them, since every Start returns to it.
namespace kvn {

struct FeedOverrideLimits {
    int min = 10;
    int max = 150;
};

// The limits of KVN.INI; a value that is missing, not a whole number or on the wrong side of
// 100 gives the default, and no limit goes beyond 1 to 200.
FeedOverrideLimits ReadFeedOverrideLimits();

// `current` moved by `steps` steps of 10 (negative: slower), within the limits. A value left
// between two steps by a limit goes on from the step nearest in the direction of travel.
int SteppedFeedOverride(int current, int steps, const FeedOverrideLimits& limits);

} // namespace kvn
