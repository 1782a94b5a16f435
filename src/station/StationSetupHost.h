/*
 * Adapts the station to the set-up pages' SetupHost interface by forwarding each call to the
 * station or to one of its parts: Setup, Run, Poll, Streaming, Link, Prompts or Compiler. It keeps
 * no state besides a reference to the station, so the station must outlive any StationSetupHost
 * built on it.
 */
#pragma once
// The station as the set-up pages' host. It sits beside the station, which implements it, so
// that the set-up library stays below the station and never includes it.
#include "compiler/CompilerSession.h"
#include "controller/ControllerDialect.h"
#include "setup/SetupHost.h"
#include "station/Station.h"

namespace kvn {

class StationSetupHost final : public SetupHost {
  public:
    explicit StationSetupHost(Station& station) : s_(station) {}

    ControllerLink& Link() override { return s_.Link(); }
    OperatorPrompts& Prompts() override { return s_.Prompts(); }
    CompilerSession& Compiler() override { return s_.Compiler(); }
    HorizontalData& MachineData() override { return s_.Setup().MachineData(); }
    void Stop() override { s_.Run().Stop(); }
    // Goes through the poll, so the answer may come from a status word the poll has cached rather
    // than from a fresh query.
    bool FlagOn(StatusFlag flag) override { return s_.Poll().FlagOn(flag); }
    bool MessagePollActive() const override { return s_.Poll().MessagePollActive(); }
    void SetMessagePollEnabled(bool on) override { s_.Poll().SetMessagePollEnabled(on); }
    bool StreamingTimerActive() const override { return s_.Streaming().TimerActive(); }
    void SetStreamingTimerEnabled(bool on) override { s_.Streaming().SetTimerEnabled(on); }
    void SetCorrectors(bool on) override { s_.Run().SetCorrectors(on); }
    void SendMachineLimits() override { s_.Setup().SendMachineLimits(); }
    std::string FunPath() const override { return s_.FunPath(); }
    double Resolution(int axis) const override { return s_.Setup().Resolution(axis); }
    void SetPaths(const std::string& programs, const std::string& functions,
                  const std::string& runLists) override {
        s_.SetPaths(programs, functions, runLists);
    }

  private:
    // Not owned: only a reference, set once in the constructor.
    Station& s_;
};

} // namespace kvn
