#pragma once
// Scanners that type what they read like a keyboard ("Keyboard" reader). A scan is a burst
// of keystrokes closer together than a person types, ending with the scanner's suffix
// (Enter unless set otherwise) and, when set, beginning with its prefix. Keys that may be
// part of a scan are held back; when the burst breaks off they are given back, in order, to
// the control that has the focus, so that typing by hand reaches it as typed.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace kvn {

struct WedgeSettings {
    int gapMs = 30;            // keystrokes of one scan follow each other faster than this
    size_t minLength = 3;      // characters of the shortest label (a field card)
    std::string prefix;        // characters the scanner sends before the label; may be empty
    std::string suffix = "\r"; // the key that ends a scan: Enter
};

// The "Barcode" keys "KeyGap", "KeyMinLength", "KeyPrefix" and "KeySuffix" (Enter, Tab
// or one character); defaults where a key is missing or out of range.
WedgeSettings ReadWedgeSettings();

class KeyboardWedge {
  public:
    struct Step {
        size_t release = 0;               // held keys (oldest first) to give back as typed
        bool hold = false;                // this key is held: it may be part of a scan
        std::optional<std::string> label; // a scan ended: held keys and this one are used up
    };

    explicit KeyboardWedge(WedgeSettings settings = {}) : s_(std::move(settings)) {}
    void Configure(WedgeSettings settings);
    const WedgeSettings& Settings() const { return s_; }

    // A key press at time ms with its text as Latin-1 bytes; empty text for a key that
    // types nothing (an arrow, a function key, a key with Ctrl or Alt, an auto-repeat).
    // Any key that does not continue a burst gives the held keys back first.
    Step Key(const std::string& text, std::int64_t ms);
    // No key came for longer than the gap: every held key is given back.
    size_t Expire();
    size_t Held() const { return held_.size(); }

  private:
    size_t ReleaseAll();
    bool MayStart(const std::string& text) const;

    WedgeSettings s_;
    std::string held_; // one character per held key
    std::int64_t last_ = 0;
};

} // namespace kvn
