/*
 * Tests MoveWriter's number text and move output. AppendPlainNumber must match the 15-digit
 * general form of std::to_chars for rounded values, with zero and minus zero written as "0".
 * EmitMove rounds the caller's point in place and builds "G<n> X Y", adding I J for arcs, then
 * appends the Z/F tail taken from a source line.
 */
#include "cutcomp/MoveWriter.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

namespace kvn {
namespace {

std::string Plain(double v) {
    std::string s;
    AppendPlainNumber(s, v);
    return s;
}

TEST(CompWriter, PlainNumberForm) {
    EXPECT_EQ(Plain(0), "0");
    EXPECT_EQ(Plain(-0.0), "0");
    EXPECT_EQ(Plain(0.5), "0.5");
    EXPECT_EQ(Plain(-0.001), "-0.001");
    EXPECT_EQ(Plain(12.346), "12.346");
    EXPECT_EQ(Plain(-120), "-120");
    EXPECT_EQ(Plain(1234567.89), "1234567.89");
    EXPECT_EQ(Plain(1e15), "1E+15");
    // Every rounded value reads as the 15-digit general form would write it.
    std::mt19937_64 rng(7);
    // Each value is a 53-bit random integer scaled by 2^-20, with a random sign and an optional
    // factor of 1e-3, then passed through RoundCoord. Both large and small magnitudes are covered
    // this way.
    for (int i = 0; i < 20000; ++i) {
        const double v = RoundCoord(std::ldexp(static_cast<double>(rng() >> 11), -20) *
                                    ((rng() & 1) ? 1 : -1) * ((rng() & 2) ? 1e-3 : 1));
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        const std::string want = v == 0 ? "0" : std::string(buf, r.ptr);
        ASSERT_EQ(Plain(v), want) << v;
    }
}

TEST(CompWriter, MovesRoundInPlaceAndKeepTheirTail) {
    WriterState st;
    std::vector<std::string> out;
    MoveWriter w(st, out);
    double x = 12.34567, y = 5;
    w.EmitMove(1, x, y, 0, 0, 0, "G01X10.000Y5.000Z-6.000F3000");
    EXPECT_EQ(x, 12.346); // the caller sees the rounded point
    EXPECT_EQ(out.back(), "G1 X12.346 Y5Z-6.000F3000");
    double ax = 22.346, ay = 5;
    w.EmitMove(2, ax, ay, 17.346, 5, 5, "G03F 100");
    EXPECT_EQ(out.back(), "G3 X22.346 Y5 I5 J0F 100");
    double lx = 30, ly = 5;
    w.EmitMove(1, lx, ly, 0, 0, 0, "no depth and no feed");
    EXPECT_EQ(out.back(), "G1 X30 Y5");
    // Nothing that is not a number reaches the output.
    double nx = std::nan(""), ny = 1;
    // A NaN coordinate produces no line at all, so out keeps its three entries.
    w.EmitMove(1, nx, ny, 0, 0, 0, "Z1");
    EXPECT_EQ(out.size(), 3u);
}

} // namespace
} // namespace kvn
