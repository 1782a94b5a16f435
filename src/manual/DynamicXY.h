#pragma once
// The "Dynamic XY" page: a picture of the machine's travel in machine millimetres (a margin
// of 20 round the limits, y growing downwards), the table, four field marks, the target the
// operator clicks and the positions the axis display plots. The drawing goes to a sink: the
// page draws into a pixmap, so that it persists when the page is covered; tests record it.
#include <array>
#include <string>

#include "platform/Grid.h"

namespace kvn {

class ManualControl;

struct PictureScale {
    double left = 0, top = 0, right = 0, bottom = 0;
};

inline constexpr Rgb kPictureBack{255, 255, 255};
inline constexpr Rgb kPictureFore{0, 0, 0};
inline constexpr double kLetterWidth = 60; // picture units per letter of a mark's label

class PictureSink {
  public:
    virtual ~PictureSink() = default;
    virtual void Clear(const PictureScale& scale) = 0;
    virtual void Line(double x1, double y1, double x2, double y2, Rgb colour) = 0;
    virtual void Circle(double x, double y, double radius, Rgb colour) = 0;
    // Text whose top-left corner lies at (x, y); a label that opens to the left is meant to
    // end short of its mark, so a sink with wider letters may right-align it there.
    virtual void Text(double x, double y, const std::string& text, bool opensLeft) = 0;
};

struct FieldMark {
    const char* label = "";
    double x = 0, y = 0; // machine position (not mirrored)
    bool opensLeft = false;
};

class DynamicXY {
  public:
    explicit DynamicXY(ManualControl& mc) : mc_(mc) {}

    void SetSink(PictureSink* sink) { sink_ = sink; }
    PictureScale Scale() const;
    // A machine y in picture units and back: mirrored about the picture's middle with the
    // front reference.
    double PictureY(double machineY) const;
    std::array<FieldMark, 4> Marks() const;

    // ClearDynXY: redraws the table and the field marks.
    void Clear();
    // A click at (x, y) in picture units; any button but the left one redraws the picture.
    void Click(double x, double y, bool leftButton);
    // "Move": X and Y jog to the target together, each at its own jog speed; refused while no
    // target has been clicked, or when the target or a velocity is refused.
    void Move();
    bool TargetChosen() const { return targetChosen_; }
    // A circle at a machine position (the axis display's plot).
    void Plot(double machineX, double machineY, Rgb colour);

    const std::string& DynX() const { return dynX_; }
    const std::string& DynY() const { return dynY_; }

  private:
    ManualControl& mc_;
    PictureSink* sink_ = nullptr;
    float targetX_ = 0, targetY_ = 0; // picture units
    std::string dynX_ = "000.00", dynY_ = "000.00";
    bool targetChosen_ = false;
};

} // namespace kvn
