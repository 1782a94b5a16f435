// The station as the bar-code reader's host.
#include <QThread>

#include <chrono>

#include "barcode/BarcodeHost.h"
#include "barcode/BarcodeStation.h"
#include "compiler/CompilerSession.h"
#include "station/Station.h"

namespace kvn {

namespace {

// Adapts the bar-code reader's host calls to the station's parts: the run-list grid, the run
// buttons, the prompts and the message poll. It holds a reference, so the station must outlive it.
class StationBarcodeHost final : public BarcodeHost {
  public:
    explicit StationBarcodeHost(Station& station) : s_(station) {}

    Grid& RunList() override { return s_.List().Cells(); }
    void RunListChanged() override { s_.List().Edited(); }
    void ScrollRunList(int row) override { emit s_.List().scrollRunListRequested(row); }
    void FocusRunList() override { emit s_.List().focusRunListRequested(); }
    bool ClearEnabled() const override { return s_.Run().LoadClearEnabled(); }
    void SetStartEnabled(bool on) override { s_.Run().SetStartEnabled(on); }
    void Message(const std::string& text, const std::string& title) override {
        s_.Doors().Message(text, title);
    }
    void PumpEvents() override {
        // The station's pump runs first, then a 5 ms sleep so that a polling loop does not keep
        // the processor busy.
        s_.PumpEvents();
        // The label waits last up to seconds: give the processor back between rounds.
        QThread::msleep(5);
    }
    std::int64_t Milliseconds() override {
        using namespace std::chrono;
        // Steady-clock milliseconds, unaffected by changes to the wall clock.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    bool ItemPending() const override { return s_.List().ItemPending(); }
    void SetItemPending(bool on) override { s_.List().SetItemPending(on); }
    std::string ProgramPath() const override { return s_.ProgPath(); }
    // Read from the compiler's loaded machine data each time, so a reload of the machine is seen
    // at once.
    double HalfFieldLength() const override { return s_.Compiler().Machine().offsets.X(3); }
    void Start() override { s_.Run().Start(); }
    void Stop() override { s_.Run().Stop(); }
    bool MessagePollActive() const override { return s_.Poll().MessagePollActive(); }
    void SetMessagePollEnabled(bool on) override { s_.Poll().SetMessagePollEnabled(on); }

  private:
    Station& s_;
};

} // namespace

std::unique_ptr<BarcodeStation> MakeStationBarcode(Station& station) {
    // The host is handed to the BarcodeStation as a unique_ptr.
    return std::make_unique<BarcodeStation>(std::make_unique<StationBarcodeHost>(station));
}

} // namespace kvn
