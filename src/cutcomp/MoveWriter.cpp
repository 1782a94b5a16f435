#include "cutcomp/MoveWriter.h"

#include "util/Numbers.h"

#include <charconv>
#include <cmath>

namespace kvn {

void AppendPlainNumber(std::string& out, double v) {
    if (v == 0) {
        out.push_back('0');
        return;
    }
    char buf[64];
    if (std::fabs(v) < 1e11) {
        // A value rounded to thousandths is a whole number of thousandths: write that number
        // with its point, which is what the 15-digit general form gives, only quicker.
        long long n = std::llround(v * 1000);
        if (n < 0) {
            out.push_back('-');
            n = -n;
        }
        const auto res = std::to_chars(buf, buf + sizeof buf, n / 1000);
        out.append(buf, res.ptr);
        long long frac = n % 1000;
        if (frac != 0) {
            out.push_back('.');
            char digits[3] = {static_cast<char>('0' + frac / 100),
                              static_cast<char>('0' + frac / 10 % 10),
                              static_cast<char>('0' + frac % 10)};
            int len = 3;
            while (digits[len - 1] == '0')
                --len;
            out.append(digits, static_cast<size_t>(len));
        }
        return;
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    for (char* p = buf; p != res.ptr; ++p)
        out.push_back(*p == 'e' ? 'E' : *p);
}

namespace {

// The statement's depth and feed: from its first "Z", else from its first "F", else nothing.
std::string_view TailOf(std::string_view text) {
    size_t at = text.find('Z');
    if (at == std::string_view::npos) at = text.find('F');
    return at == std::string_view::npos ? std::string_view() : text.substr(at);
}

bool StartsMove(const std::string& s) {
    return s.size() >= 2 && s[0] == 'G' && (s[1] == '1' || s[1] == '2' || s[1] == '3');
}

} // namespace

void MoveWriter::EmitMove(int kind, double& x, double& y, double i, double j, double r,
                          std::string_view text) {
    // Nothing non-finite may reach the compiled file; such a move is left out whole.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(i) || !std::isfinite(j) ||
        !std::isfinite(r))
        return;

    st_.LastRadius = r;
    x = RoundCoord(x);
    y = RoundCoord(y);
    if (kind == kMoveLine && x == st_.Last.X && y == st_.Last.Y) return;

    if (i != 0 && j != 0) st_.LastRadius = std::hypot(i - st_.Last.X, j - st_.Last.Y);

    const PointXY end{x, y};
    double thS = 0;
    double thE = 0;
    const bool startLine = kind == kMoveStartLine || kind == kMoveContourStart;
    if (startLine) {
        st_.EndHeading = 0;
    } else if (kind == kMoveLine) {
        const double len = DistRounded(st_.Last, end);
        const double u = (x - st_.Last.X) / len;
        const double v = (y - st_.Last.Y) / len;
        thS = thE = u > 0 ? ArcSinR(v) : kPi6 - ArcSinR(v);
    } else {
        // The headings serve the blending mark only: a chord that rounding makes longer than
        // the diameter here is no arc of the program, so the operator hears nothing of it.
        const int sigma = SenseOf(kind);
        const ArcGeom g = (st_.LastRadius > 0 && st_.Last.X != x && st_.Last.Y != y)
                              ? ArcCentre(st_.Last, end, st_.LastRadius, sigma)
                              : ArcAngles(st_.Last, end, PointXY{i, j}, st_.LastRadius);
        thS = g.StartAngle - sigma * kHalfPiSingle;
        thE = g.EndAngle - sigma * kHalfPiSingle;
    }

    if (kind != kMoveStartLine && !out_.empty() && StartsMove(out_.back()) &&
        AngleGap(st_.EndHeading / kDegToRad, static_cast<float>(thS / kDegToRad)) <= 10)
        out_.back() += "B1";

    const double relI = RoundCoord(i - st_.Last.X);
    const double relJ = RoundCoord(j - st_.Last.Y);
    st_.EndHeading = thE;
    st_.Last = end;

    std::string s;
    if (startLine) {
        const size_t xAt = text.find('X');
        const size_t zAt = text.find('Z');
        s.reserve(text.size() + 24);
        if (xAt != std::string_view::npos) s.append(text.substr(0, xAt + 1));
        AppendPlainNumber(s, x);
        s.push_back('Y');
        AppendPlainNumber(s, y);
        if (zAt != std::string_view::npos) s.append(text.substr(zAt));
    } else if (kind == kMoveLine) {
        const std::string_view tail = TailOf(text);
        s.reserve(tail.size() + 32);
        s.append("G1 X");
        AppendPlainNumber(s, x);
        s.append(" Y");
        AppendPlainNumber(s, y);
        s.append(tail);
    } else {
        // An arc about its own start point has nowhere to go.
        if (relI == 0 && relJ == 0) return;
        const std::string_view tail = TailOf(text);
        s.reserve(tail.size() + 48);
        s.append(kind == kMoveArcClockwise ? "G3 X" : "G2 X");
        AppendPlainNumber(s, x);
        s.append(" Y");
        AppendPlainNumber(s, y);
        s.append(" I");
        AppendPlainNumber(s, relI);
        s.append(" J");
        AppendPlainNumber(s, relJ);
        s.append(tail);
    }
    out_.push_back(std::move(s));
}

} // namespace kvn
