#pragma once
// What the set-up pages need of the running station: the link, the compiler's machine data,
// the run controls and the timers. The station provides it (station/StationSetupHost.h);
// keeping it an interface lets the set-up logic sit below the station in the link order.
#include <string>

namespace kvn {

class CompilerSession;
class ControllerLink;
class OperatorPrompts;
struct HorizontalData;
struct StatusFlag;

class SetupHost {
  public:
    virtual ~SetupHost() = default;

    virtual ControllerLink& Link() = 0;
    virtual OperatorPrompts& Prompts() = 0;
    virtual CompilerSession& Compiler() = 0;
    // The machine-data box texts the streaming sends.
    virtual HorizontalData& MachineData() = 0;

    virtual void Stop() = 0;
    // A status flag of the controller by name (controller/ControllerDialect.h).
    virtual bool FlagOn(StatusFlag flag) = 0;
    virtual bool MessagePollActive() const = 0;
    virtual void SetMessagePollEnabled(bool on) = 0;
    virtual bool StreamingTimerActive() const = 0;
    virtual void SetStreamingTimerEnabled(bool on) = 0;
    virtual void SetCorrectors(bool on) = 0;
    // Saves the limits grid, reads it into the limits record and sends the limits.
    virtual void SendMachineLimits() = 0;

    // The function directory with its trailing separator ("" when not set).
    virtual std::string FunPath() const = 0;
    // Encoder counts per mm of X, Y, Z (axis 0, 1, 2).
    virtual double Resolution(int axis) const = 0;
    // The three directories as stored; the station resolves them.
    virtual void SetPaths(const std::string& programs, const std::string& functions,
                          const std::string& runLists) = 0;
};

} // namespace kvn
