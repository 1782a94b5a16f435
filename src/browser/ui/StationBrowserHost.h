/*
 * Adapts the Station to the BrowserHost interface the program browser uses, forwarding each call
 * to the station it holds by reference, so the station must outlive this object.
 */
#pragma once
// The program selection dialog's view of the station.
#include "browser/BrowserHost.h"
#include "station/Station.h"

namespace kvn {

class StationBrowserHost : public BrowserHost {
  public:
    explicit StationBrowserHost(Station& station) : station_(station) {}
    Grid& RunList() override { return station_.RunList(); }
    void RunListChanged() override { station_.RunListEdited(); }
    bool ItemPending() const override { return station_.ItemPending(); }
    void SetItemPending(bool on) override { station_.SetItemPending(on); }
    void SetDialogOpen(bool on) override { station_.SetDialogOpen(on); }
    void PumpEvents() override { station_.PumpEvents(); }
    // Start is switched on only while Stop is off, and it is never switched off here.
    void EnableStartWhenIdle() override {
        if (!station_.StopEnabled()) station_.SetStartEnabled(true);
    }
    void ScrollRunListTo(int row) override { emit station_.scrollRunListRequested(row); }

  private:
    Station& station_;
};

} // namespace kvn
