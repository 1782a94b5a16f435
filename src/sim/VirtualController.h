#pragma once
// The virtual controller: a model of the motion controller as the station sees it. It answers
// command lines and control characters with the controller's raw reply bytes (data lines ended
// by a carriage return, then the acknowledge; or bell, "ERRnnn", carriage return), keeps the
// I-, P-, M- and Q-variables, runs the rotary buffer, homing, jogs and the open-loop PLCs on a
// simulated clock that only moves when Advance is called.
//
// Status words (two 24-bit words, twelve hex digits):
//   "#n?"  word 1: 23 activated, 22 negative limit, 21 positive limit, 18 open loop,
//                  13 desired velocity zero, 10 home search in progress
//          word 2: 11 stopped on a limit, 10 home complete, 0 in position
//   "??"   word 1: 0 program running, 3 feed hold, 4 rotary buffer open
//          word 2: 0 in position (motors 1 to 3 at rest)
//   "???"  word 1: 13 reset and not initialised (set at power-on and by "$$$***",
//                  cleared when M999 is set to 171)
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::sim {

inline constexpr char kAck = 6;
inline constexpr char kBell = 7;
inline constexpr char kCr = 13;
inline constexpr int kMotors = 8;
inline constexpr int kVarCount = 8192;

// An input wired to an output of the machine: once the output has held a new state for
// delayMs, the input takes it (inverted for a sensor that reports the opposite, such as
// "drill head up" for the output "drill head down").
struct SimIoWire {
    int output = 601; // M-variable
    int input = 501;  // M-variable
    double delayMs = 300;
    bool inverted = false;
};

struct SimMotor {
    enum class Mode { Idle, Jog, JogTo, Program, Free };
    double pos = 0;      // counts
    double velocity = 0; // counts per ms over the last step
    Mode mode = Mode::Idle;
    int dir = 0;
    double target = 0;
    bool homeComplete = false;
    bool homing = false;
    bool posLimit = false;
    bool negLimit = false;
    bool released = false; // open loop through its PLC
    double savedGain = 0;
    double homeFrom = 0; // where the set-point run started
};

class VirtualController {
  public:
    VirtualController();

    // One command line (several commands separated by blanks, any case); returns the raw reply.
    std::string Command(std::string_view line);
    // Control character 1..26; returns the raw reply.
    std::string ControlChar(int code);

    // Moves the simulated clock on by ms milliseconds.
    void Advance(double ms);
    double Now() const { return now_; }

    // State after switching on: defaults, reset bit set, M999 = 0, nothing homed.
    void PowerOn();

    double Var(char kind, int number) const;
    void SetVar(char kind, int number, double value); // with the controller's side effects
    const SimMotor& Motor(int n) const { return motors_.at(static_cast<std::size_t>(n - 1)); }

    void SetHomeDelayMs(double ms) { homeDelayMs_ = ms; }
    // Time the program takes to select another set of spindles or another router.
    void SetToolChangeMs(double ms) { toolChangeMs_ = ms; }
    double HomeDelayMs() const { return homeDelayMs_; }
    // Counts per mm of axes X, Y, Z (1..3) for compiled lines; 10 by default.
    void SetCountsPerMm(int axis, double counts);

    int PendingLines() const;
    bool ProgramRunning() const { return running_; }
    bool Homing() const { return homingLeftMs_ > 0; }
    bool RotaryOpen() const { return rotOpen_; }
    bool PlcEnabled(int n) const;
    const std::vector<double>& CompTable(int motor) const;
    std::uint64_t CommandsHandled() const { return commands_; }

    std::string MotorStatus(int motor) const; // twelve hex digits

    // Digital I/O (SimIo.cpp): inputs M501..M532 and outputs M601..M664, read as bits of the
    // memory at $0770. The demo machine's wiring is installed at construction.
    void SetIoWiring(std::vector<SimIoWire> wires);
    const std::vector<SimIoWire>& IoWiring() const { return ioWires_; }
    std::string CsStatus() const;
    std::string GlobalStatus() const;

  private:
    // A command line being interpreted (SimCommandLine.cpp).
    struct Cursor;

    // One step of a buffered program line.
    struct Action {
        enum class Kind { Assign, Dwell, MCode, Move, Select, Stroke };
        Kind kind = Kind::Assign;
        std::string text; // Assign: "P1=expr"
        double value = 0; // Dwell ms, MCode number
        std::array<double, 3> to{};
        std::array<bool, 3> has{};
        double feed = -1; // counts per ms along the path; -1 positioning, 0 the modal feed
        // Move: an arc on its circle (+1 G02, sweeping to increasing angles; -1 G03), with
        // the centre relative to the start (I, J) or a radius (negative: the longer arc).
        int arc = 0;
        bool arcCentre = false;
        double arcI = 0, arcJ = 0, arcR = 0;
        // Select: the spindle mask words (text); Stroke: the axis (0 X, 1 Y), the direction
        // and the depth H (value) of a horizontal drilling stroke.
        int axis = 0, dir = 1;
    };
    struct Segment {
        std::array<double, 3> from{}, to{};
        double duration = 0, elapsed = 0;
        bool active = false;
        // The path: a line, or an arc about (cx, cy) from angle a0 by sweep (counts, radians);
        // travelled on a trapezoidal profile of its length with speed and accel (per ms).
        int arc = 0;
        double cx = 0, cy = 0, radius = 0, a0 = 0, sweep = 0;
        double length = 0, speed = 0, accel = 0, rate = 1;
    };

    // online commands (SimCommandLine.cpp): one handler a command, found by its first symbol,
    // letter or word
    std::string Execute(std::string_view upper);
    void FlushProgram(Cursor& cur);
    void SkipBufferWord(Cursor& cur);
    void CompTableValue(Cursor& cur);
    bool SymbolCommand(Cursor& cur);
    void ResetCommand(Cursor& cur);
    void StatusQuery(Cursor& cur);
    void AddressCs(Cursor& cur);
    void AddressMotor(Cursor& cur);
    void OverrideCommand(Cursor& cur);
    void NamedCommand(Cursor& cur);
    bool LetterCommand(Cursor& cur, char c, std::size_t wordStart);
    void VariableCommand(Cursor& cur, char c, std::size_t wordStart);
    void JogCommand(Cursor& cur, char);
    void SelectProgram(Cursor& cur, char);
    void AbortCommand(Cursor& cur, char c);
    void RunCommand(Cursor& cur, char);
    void HoldCommand(Cursor& cur, char);
    void CloseCommand(Cursor& cur, std::string_view);
    void OpenCommand(Cursor& cur, std::string_view);
    void DefineCommand(Cursor& cur, std::string_view);
    void DeleteCommand(Cursor& cur, std::string_view);
    void EnableCommand(Cursor& cur, std::string_view word);
    void PendingQuery(Cursor& cur, std::string_view);
    void MemoryQuery(Cursor& cur, std::string_view);
    void AcceptCommand(Cursor& cur, std::string_view);
    bool Assign(std::string_view upperAssignment);
    std::string MemoryRead(std::uint32_t address, int words) const;
    void Jog(int motor, char op, bool hasValue, double value);
    void EnablePlc(int n, bool on);
    void Abort(bool everything);
    void Run();

    // program execution (SimProgram.cpp)
    bool ParseProgramLine(std::string_view upper, std::deque<Action>& out);
    // The letter-number words of a motion line and the actions they make.
    using MotionWords = std::map<char, double>;
    void AppendMotion(MotionWords w, std::deque<Action>& out) const;
    Action ArcAction(MotionWords& w, int g, double feed) const;
    // "name=expression" at i: nullopt when the text there is no assignment, false when it is
    // one that cannot be read.
    static std::optional<bool> ParseAssignment(std::string_view s, std::size_t& i,
                                               std::deque<Action>& out);
    // DWELL, DELAY or M with its number at i; false when the number is missing.
    static bool ParseTimedWord(std::string_view word, std::string_view s, std::size_t& i,
                               std::deque<Action>& out);
    void AdvanceProgram(double ms);
    void AdvanceMotors(double ms);
    void ServicePlcs();
    void StartSegment(const Action& move);
    // A new feed-rate override in per cent; a move under way goes on at the new rate from
    // where it is, as the controller's time base changes at once.
    void SetFeedOverride(double percent);
    double AxisSpeed(int axis) const;
    double AxisAccel(int axis) const;
    void StartStroke(const Action& stroke);
    void PlaceSegment();

    double now_ = 0;
    std::array<std::vector<double>, 4> vars_; // I, P, M, Q
    std::array<SimMotor, kMotors> motors_{};
    std::array<double, 3> countsPerMm_{10, 10, 10};
    std::map<int, std::vector<double>> compTables_;
    std::vector<bool> plcs_ = std::vector<bool>(32, false);

    int addressedMotor_ = 1;
    int addressedCs_ = 1;
    double override_ = 100;
    bool notInitialised_ = true;

    // rotary buffer and program state of coordinate system 1
    bool rotDefined_ = false;
    bool rotOpen_ = false;
    int rotCapacity_ = 0;
    std::deque<std::string> rot_;
    int program_ = 0; // selected by "B"
    bool running_ = false;
    std::deque<Action> actions_;
    bool lineActive_ = false;
    Segment seg_;
    double dwellLeftMs_ = 0;
    double modalFeed_ = 0;
    double homingLeftMs_ = 0;
    double homeDelayMs_ = 2000;
    std::string lastMask_; // spindles selected last by a program line
    double toolChangeMs_ = 1500;

    // download helpers
    bool definingBuffer_ = false; // inside "OPEN PROG n" / "OPEN PLC n" until "CLOSE"
    int compMotor_ = 0;
    int compRemaining_ = 0;

    std::uint64_t commands_ = 0;

    // digital I/O (SimIo.cpp)
    void AdvanceIo(double ms);
    std::vector<SimIoWire> ioWires_;
    std::vector<double> ioWireLeftMs_; // per wire: time until the input follows, -1 at rest
};

// The demo machine: clamps, vacuum, dust hood, stops, spindles and the door lock report back.
std::vector<SimIoWire> DemoIoWiring();

} // namespace kvn::sim
