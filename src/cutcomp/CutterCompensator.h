#pragma once
// Cutter radius compensation over the compiled lines of one program. The writer's state
// (last point, last radius, end heading) and the offset construction's previous-move values
// carry over from one program to the next for the life of the compensator, so the compiler
// session owns one.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

class CompileStatusLog;

class CutterCompensator {
  public:
    // Receives the operator message for an arc whose radius is too small for its chord.
    using RadiusMessage = std::function<void(const std::string&)>;

    CutterCompensator();
    ~CutterCompensator();
    CutterCompensator(const CutterCompensator&) = delete;
    CutterCompensator& operator=(const CutterCompensator&) = delete;

    // statements: element 0 empty, then the compiled lines, ending with "-END-". On return it
    // holds the output lines from element 0 on (no empty leading element), ending with "-END-".
    // sourceLines, when given, runs parallel to statements and is rewritten to run parallel to
    // the output: the lines of a compensated contour take the line of the contour's start.
    void CompensateProgram(std::vector<std::string>& statements, CompileStatusLog& log,
                           const RadiusMessage& onRadiusMessage = {},
                           std::vector<int>* sourceLines = nullptr);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kvn
