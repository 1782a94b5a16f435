#pragma once
// The station as the preview's host: every call the preview makes to the station goes
// through this one adapter.
#include "preview/PreviewHost.h"

namespace kvn {

class Station;

class StationPreviewHost : public PreviewHost {
  public:
    explicit StationPreviewHost(Station& station) : station_(station) {}

    PreviewEntry ActiveEntry() const override;
    bool Compiling() const override;
    void CompileIfNeeded(const std::string& source, int field) override;
    std::optional<CompiledLineBlock> LoadCompiled(const std::string& source, int field) override;
    const MachineSetup& Machine() const override;
    std::optional<PreviewRun> Running() const override;
    std::string PositionReport() override;
    double Resolution(int axis) const override;
    void Message(const std::string& text, const std::string& title) override;

  private:
    Station& station_;
};

} // namespace kvn
