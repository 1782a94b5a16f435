#pragma once
// The "Barcoding" frame of the System page bound to the bar-code reader.
class QWidget;

namespace kvn {

class BarcodeStation;
class SystemPage;

// The frame's "Enable", "Auto Start" and "Settings", bound to the reader, and its "Reader"
// choice (Serial or Keyboard) with the keyboard scanner's key filter; the field selection
// dialog is made once, on the first "Settings".
void BindBarcodeControls(SystemPage& page, BarcodeStation& reader, QWidget* dialogParent);

} // namespace kvn
