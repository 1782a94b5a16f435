#pragma once
// What the bar-code handling needs of the running station: the run list, the operator, the
// hand-over flag to the message poll, the run controls and a way to let events run. The
// station provides it (StationBarcodeHost.h); tests provide a small fake.
#include <cstdint>
#include <string>

namespace kvn {

class Grid;

class BarcodeHost {
  public:
    virtual ~BarcodeHost() = default;

    virtual Grid& RunList() = 0;
    // The run list's cells or active cell changed.
    virtual void RunListChanged() = 0;
    virtual void ScrollRunList(int row) = 0;
    virtual void FocusRunList() = 0;
    // The run list's Clear button is enabled (nothing runs).
    virtual bool ClearEnabled() const = 0;
    virtual void SetStartEnabled(bool on) = 0;

    // A message box (the message poll paused around it); an empty title is the program's.
    virtual void Message(const std::string& text, const std::string& title = {}) = 0;
    virtual void PumpEvents() = 0;
    // A clock for the waits that let events run.
    virtual std::int64_t Milliseconds() = 0;

    // Set after writing a run-list row; the message poll loads the row and clears it.
    virtual bool ItemPending() const = 0;
    virtual void SetItemPending(bool on) = 0;

    // The directory of the programs that labels name, with its trailing separator.
    virtual std::string ProgramPath() const = 0;
    // The X of the field offsets' row "A": the length of a half field.
    virtual double HalfFieldLength() const = 0;

    // The run controls, as if their buttons had been clicked.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // The message poll, stopped while the settings dialog is open.
    virtual bool MessagePollActive() const = 0;
    virtual void SetMessagePollEnabled(bool on) = 0;
};

} // namespace kvn
