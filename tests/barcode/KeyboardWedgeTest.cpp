// Telling a keyboard scanner's bursts from typing, by the keystrokes' times alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "barcode/KeyboardWedge.h"
#include "config/Config.h"
#include "support/ScratchDir.h"

namespace kvn::test {

namespace {

struct Key {
    std::string text; // empty: a key that types nothing (an arrow)
    int afterMs;      // since the key before
};

// Keys of one text, each afterMs after the one before.
std::vector<Key> Keys(const std::string& text, int afterMs) {
    std::vector<Key> keys;
    for (char c : text)
        keys.push_back({std::string(1, c), afterMs});
    return keys;
}

// A scanner's burst, its first key afterMs after the key before.
std::vector<Key> Scan(const std::string& text, int afterMs) {
    std::vector<Key> keys = Keys(text, 4);
    keys.front().afterMs = afterMs;
    return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the focused control and the reader end up with when these keys are pressed: held
// keys reach the control when given back, the rest at once; the quiet at the end expires.
struct Outcome {
    std::string typed;
    std::vector<std::string> labels;
};

Outcome Press(KeyboardWedge& wedge, const std::vector<Key>& keys) {
    Outcome out;
    std::string held;
    std::int64_t t = 1000;
    auto release = [&](size_t n) {
        out.typed += held.substr(0, n);
        held.erase(0, n);
    };
    for (const Key& k : keys) {
        t += k.afterMs;
        const auto step = wedge.Key(k.text, t);
        release(step.release);
        if (step.label) {
            out.labels.push_back(*step.label);
            held.clear();
        } else if (step.hold) {
            held += k.text;
        } else {
            out.typed += k.text.empty() ? "<key>" : k.text;
        }
        EXPECT_EQ(wedge.Held(), held.size());
    }
    release(wedge.Expire());
    return out;
}

} // namespace

TEST(KeyboardWedge, BurstsEndingInEnterAreLabelsAndTypingReachesTheControl) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::string typed;
        std::vector<std::string> labels;
    };
    const std::string label = "A.NC^US^X600^Y400^Z18!";
    const std::vector<Case> cases = {
        {"a scan", Keys(label + "\r", 4), "", {label}},
        {"the same typed briskly", Keys(label + "\r", 90), label + "\r", {}},
        {"a typist's fastest rollover", Keys("ab", 80) + Keys("c\r", 15), "abc\r", {}},
        {"two keys and Enter, all fast", Keys("ab\r", 5), "ab\r", {}},
        {"a field card scanned", Keys("*S*\r", 8), "", {"*S*"}},
        {"a scan after typing", Keys("xy", 200) + Scan("%START%\r", 200), "xy", {"%START%"}},
        {"a pause inside a burst", Keys("%ST", 5) + Keys("ART%\r", 60), "%START%\r", {}},
        {"an arrow inside a burst",
         Keys("%ST", 5) + std::vector<Key>{{"", 5}} + Keys("ART%\r", 5),
         "%ST<key>",
         {"ART%"}},
        {"two scans", Scan("*A*\r", 5) + Scan("%STOP%\r", 300), "", {"*A*", "%STOP%"}},
        {"a burst without Enter", Keys("%START%", 5), "%START%", {}},
    };
    for (const Case& c : cases) {
        KeyboardWedge wedge;
        const Outcome out = Press(wedge, c.keys);
        EXPECT_EQ(out.typed, c.typed) << c.what;
        EXPECT_EQ(out.labels, c.labels) << c.what;
    }
}

TEST(KeyboardWedge, APrefixMustOpenTheBurstAndIsNotPartOfTheLabel) {
    KeyboardWedge wedge({30, 3, "]C", "\t"});
    EXPECT_EQ(Press(wedge, Keys("]C*S*\t", 5)).labels, std::vector<std::string>{"*S*"});
    const Outcome plain = Press(wedge, Keys("*S*\t", 5));
    EXPECT_TRUE(plain.labels.empty());
    EXPECT_EQ(plain.typed, "*S*\t"); // no key could open the prefix: none was held back
    const Outcome broken = Press(wedge, Keys("]X*S*\t", 5));
    EXPECT_TRUE(broken.labels.empty());
    EXPECT_EQ(broken.typed, "]X*S*\t");
}

TEST(KeyboardWedge, SettingsComeFromTheBarcodeSection) {
    ScratchDir home("kvn_wedge");
    SetAppDir(home.Dir());
    WedgeSettings s = ReadWedgeSettings();
    EXPECT_EQ(s.gapMs, 30);
    EXPECT_EQ(s.suffix, "\r");
    EXPECT_EQ(s.prefix, "");
    WriteIni("Barcode", "KeyGap", "20");
    WriteIni("Barcode", "KeySuffix", "Tab");
    WriteIni("Barcode", "KeyPrefix", "]C");
    s = ReadWedgeSettings();
    EXPECT_EQ(s.gapMs, 20);
    EXPECT_EQ(s.suffix, "\t");
    EXPECT_EQ(s.prefix, "]C");
    WriteIni("Barcode", "KeyGap", "150"); // slow enough to take typing for a scan
    EXPECT_EQ(ReadWedgeSettings().gapMs, 30);
}

} // namespace kvn::test
