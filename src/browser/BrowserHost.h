#pragma once
// What the program selection dialog needs of the running station: the run list and the
// flags it hands work over with. The station implements it; tests use a plain fake.
namespace kvn {

class Grid;

class BrowserHost {
  public:
    virtual ~BrowserHost() = default;
    virtual Grid& RunList() = 0;
    // Call after writing run-list cells or moving its active cell.
    virtual void RunListChanged() = 0;
    virtual bool ItemPending() const = 0;
    virtual void SetItemPending(bool on) = 0;
    // Tells the poll that a dialog or one of its questions is open.
    virtual void SetDialogOpen(bool on) = 0;
    // Lets pending events run (the poll completes the written row in there).
    virtual void PumpEvents() = 0;
    // Enables Start when Stop is disabled (nothing is running).
    virtual void EnableStartWhenIdle() = 0;
    virtual void ScrollRunListTo(int row) = 0;
};

} // namespace kvn
