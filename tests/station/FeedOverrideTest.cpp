// The operator's override steps and their limits.
#include <gtest/gtest.h>

#include "station/FeedOverride.h"

namespace kvn {
namespace {

TEST(FeedOverride, StepsOfTenStayOnTheTensAndWithinTheLimits) {
    struct Case {
        int current, steps, min, max, expected;
    };
    // Each step moves ten, but a value off the tens goes onto them first: 25 up by one gives 30,
    // and 140 up with a limit of 145 gives 145; every result is clamped to the limits.
    const Case cases[] = {
        {100, -1, 10, 150, 90},  {100, 1, 10, 150, 110},  {100, -20, 10, 150, 10},
        {100, 20, 10, 150, 150}, {10, -1, 10, 150, 10},   {150, 1, 10, 150, 150},
        {25, 1, 25, 150, 30},    {30, -1, 25, 150, 25},   {25, -1, 25, 150, 25},
        {100, 1, 10, 100, 100},  {145, -1, 10, 145, 140}, {140, 1, 10, 145, 145},
        {100, 0, 10, 150, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.current << " by " << c.steps << " in " << c.min << ".." << c.max);
        EXPECT_EQ(SteppedFeedOverride(c.current, c.steps, {c.min, c.max}), c.expected);
    }
}

} // namespace
} // namespace kvn
