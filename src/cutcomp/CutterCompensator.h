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
class CompensationPass;

class CutterCompensator {
  public:
    // Receives the operator message for an arc whose radius is too small for its chord.
    using RadiusMessage = std::function<void(const std::string&)>;
    // Receives each output line with the program line it comes from.
    using LineSink = std::function<void(std::string&& line, int sourceLine)>;

    // One program's compensation with its compiled lines handed in one at a time (the element
    // 0 of CompensateProgram's list is not handed in). Only the moves of the contour under way
    // are held; every other line goes on to the sink as soon as no later move can change it.
    class Stream {
      public:
        Stream(CutterCompensator& owner, CompileStatusLog& log,
               const RadiusMessage& onRadiusMessage, LineSink sink);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // "-END-", or a line marked last, ends the program; what follows it is ignored.
        void Feed(std::string&& line, int sourceLine, bool last = false);
        // Hands on the lines still held.
        void Finish();

      private:
        std::unique_ptr<CompensationPass> pass_;
    };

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

    // What a compilation that may have to be made again goes back to: Save before it,
    // Restore to undo its effect on the state carried to the next program.
    void Save();
    void Restore();

  private:
    struct State;
    std::unique_ptr<State> state_;
    std::unique_ptr<State> saved_;
};

} // namespace kvn
