// The motion of the motors outside a program: jogs at the jog speed last sent (Ixx22,
// counts per ms), jogs to a target, the software limits (Ixx13, Ixx14; 0 means none),
// open-loop output and the set-point run of program 900.
#include "sim/VirtualController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn::sim {

void VirtualController::AdvanceMotors(double ms) {
    for (int n = 1; n <= kMotors; ++n) {
        SimMotor& m = motors_[static_cast<std::size_t>(n - 1)];
        double posLim = Var('I', n * 100 + 13), negLim = Var('I', n * 100 + 14);
        double hi = posLim != 0 ? posLim : std::numeric_limits<double>::infinity();
        double lo = negLim != 0 ? negLim : -std::numeric_limits<double>::infinity();
        double before = m.pos;
        if (m.homing) {
            // The set point drives each axis to its home position (0) over the homing time;
            // it arrives when the home-complete bit comes.
            double total = std::max(homeDelayMs_, 1e-6);
            double left = std::clamp(homingLeftMs_ - ms, 0.0, total);
            m.pos = m.homeFrom * left / total;
            m.velocity = (m.pos - before) / ms;
            continue;
        }
        switch (m.mode) {
        case SimMotor::Mode::Jog:
            m.pos += m.dir * std::max(0.0, Var('I', n * 100 + 22)) * ms;
            break;
        case SimMotor::Mode::JogTo: {
            double step = std::max(0.0, Var('I', n * 100 + 22)) * ms;
            double target = std::clamp(m.target, std::min(lo, hi), std::max(lo, hi));
            if (std::fabs(target - m.pos) <= step) {
                m.pos = target;
                m.mode = SimMotor::Mode::Idle;
            } else {
                m.pos += target > m.pos ? step : -step;
            }
            break;
        }
        case SimMotor::Mode::Free: {
            double out = Var('I', n * 100) == 0 ? Var('M', n * 100 + 2) : Var('I', n * 100 + 29);
            m.pos += out / 32767.0 * AxisSpeed(std::min(n, 3)) * ms;
            break;
        }
        default:
            break;
        }
        if (m.mode == SimMotor::Mode::Program) continue;
        if (m.pos > hi) m.pos = hi;
        if (m.pos < lo) m.pos = lo;
        m.posLimit = posLim != 0 && m.pos >= hi;
        m.negLimit = negLim != 0 && m.pos <= lo;
        if (m.mode == SimMotor::Mode::Jog && (m.posLimit || m.negLimit) &&
            ((m.dir > 0 && m.posLimit) || (m.dir < 0 && m.negLimit)))
            m.mode = SimMotor::Mode::Idle;
        m.velocity = m.mode == SimMotor::Mode::Idle ? 0 : (m.pos - before) / ms;
    }
}

} // namespace kvn::sim
