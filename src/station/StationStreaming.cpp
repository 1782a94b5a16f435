// The streaming tick: prepares the controller's rotary buffer, loads the compiled program of
// each run-list entry in turn, queues its parameters, feeds its lines in batches and learns
// from M953 when it is done.
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "station/Station.h"
#include "util/Numbers.h"

namespace kvn {

namespace {
constexpr int kPendingLimit = 50; // a batch goes out only below this many pending lines
constexpr int kBatch = 51;
constexpr const char* kEndMark = "-END-";
} // namespace

std::string Station::JogSpeed(int axis) const {
    return NumText(limits_.PosVel[axis] * resolution_[axis] * 0.016666667);
}

void Station::ToPmacTick() {
    StreamState& s = stream_;
    // A load that waits for its compiled file resumes where it stopped, as if the tick had
    // waited for it.
    if (!s.WaitingForCompiled) {
        if (s.ReStart) s.StartRow = s.LoadedRow;
        if (startEnabled_ || s.ReStart) {
            Send("close A");
            if (s.ReStart) {
                Send("P3=0");
            } else {
                Send("P1=0 P2=0 P4=0");
                Send(s.SingleField ? "P3=1 P4=1" : "P3=0");
            }
            Send("delete gather");
            Send("delete trace");
            Send("define rot 1000");
            Send("b0r");
            s.ReStart = false;
        }
        if (s.StartRow > 0) {
            s.LoadRow = s.StartRow;
            s.StartRow = 0;
            s.LoadRequest = true;
        }
    }
    if (s.LoadRequest) {
        const LoadOutcome outcome = LoadStep();
        if (outcome != LoadOutcome::Done) return;
    }
    if (s.Streaming) StreamStep();
    if (LeadNum(Send("M953")) == 1) {
        s.LoadRequest = true;
        Send("M953=0");
    }
    emit changed();
}

Station::LoadOutcome Station::LoadStep() {
    StreamState& s = stream_;
    const int rows = runList_.Rows();
    if (!s.WaitingForCompiled) {
        const RunEntry e = GetEntry(runList_, s.LoadRow);
        if (e.valid && FileExists(e.source)) {
            s.CurFld = e.field;
            s.LoadedRow = s.LoadRow;
            loadingSource_ = e.source;
            loadingField_ = e.field;
            MarkRow(s.LoadRow);
            s.WaitingForCompiled = true;
        } else if (RowPassedOver(s.LoadRow, e.valid, e.source)) {
            return LoadOutcome::GaveUp;
        }
    }
    if (s.WaitingForCompiled) {
        // The compilation that writes this file may sit lower on this very stack (Start's
        // compile loop lets ticks run): never wait here, try again on the next tick.
        if (!TryLoadCompiled(loadingSource_, loadingField_)) {
            if (!FileExists(loadingSource_)) return SkipVanishedEntry();
            emit changed();
            return LoadOutcome::Waiting;
        }
        s.WaitingForCompiled = false;
        s.LineIndex = 0;
        s.LoadRequest = false;
        s.Streaming = true;
        SetStartEnabled(false);
        SetStopEnabled(true);

        int r = s.LoadRow;
        RunEntry next;
        for (int steps = 1; steps <= rows; ++steps) {
            r = r % rows + 1;
            next = GetEntry(runList_, r);
            if (next.valid) break;
        }
        if (!next.valid) {
            s.LoadRequest = false;
            s.Streaming = false;
            Stop();
            SetStartEnabled(false);
            return LoadOutcome::GaveUp;
        }
        s.NextRow = r;
        s.NxtFld = next.field;
        std::string side = "0";
        if (s.NxtFld >= 7) {
            s.NxtFld -= 6;
            side = "1";
        }
        Send("close open rot");
        Send("P3=0 P13=" + side);
        Send("P30=" + machineData_.headClearance);
        Send("P33=" + machineData_.routerClearance + " P34=" + machineData_.routerVelocity);
        Send("P80=" + NumText(double(ParkingValue())));
        Send("I50=" + NumText(enaCorr_ ? 1.0 : 0.0));
        Send(s.SingleField ? std::string("P5=0") : "P5=" + NumText(double(s.NxtFld)));
        Send("I122=" + JogSpeed(0));
        Send("I222=" + JogSpeed(1));
        Send("I322=" + JogSpeed(2));
        Send("close");
        s.LoadRow = s.NextRow - 1;
    }
    s.LoadRow += 1;
    if (s.LoadRow > rows) s.LoadRow = 1;
    return LoadOutcome::Done;
}

void Station::StreamStep() {
    StreamState& s = stream_;
    Send("close open rot");
    const double pending = LeadNum(Send("pr"));
    if (pending < kPendingLimit) {
        for (int k = 0; k < kBatch; ++k) {
            ++s.LineIndex;
            // A compiled file cut short ends as if it had its end mark.
            const bool end = s.LineIndex >= static_cast<int>(s.CompiledLines.size()) ||
                             s.CompiledLines[static_cast<size_t>(s.LineIndex)] == kEndMark;
            if (end) {
                Send("P80=" + NumText(double(ParkingValue())));
                Send("M2");
                Send("Dwell 20");
                s.Streaming = false;
                break;
            }
            const std::string& element = s.CompiledLines[static_cast<size_t>(s.LineIndex)];
            size_t from = 0;
            while (true) {
                const size_t cr = element.find('\r', from);
                Send(element.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
                if (cr == std::string::npos) break;
                from = cr + 1;
            }
        }
    }
    Send("close");
}

} // namespace kvn
