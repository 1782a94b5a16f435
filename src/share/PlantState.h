#pragma once
// What plant monitoring tells about the station: the object published, retained, on
// "<Topic>/state", and the job events on "<Topic>/jobs". Both are JSON.
#include <QByteArray>

#include <string>
#include <vector>

#include "history/JobRecord.h"

namespace kvn {

struct PlantState {
    std::string link = "off line";           // "off line", "virtual", "ethernet", "serial"
    std::string run = "idle";                // "idle", "running", "held", "stopping"
    int row = 0;                             // the executing run-list row; 0 none
    std::string program;                     // of that row
    int field = 0;                           // 1..12
    int line = 0;                            // compiled line being executed; 0 not known
    int percent = -1;                        // of the entry done; -1 not known
    int remainingSec = -1;                   // estimated time left of the entry; -1 not known
    int feedOverride = 0;                    // per cent the run's feeds go at; 0 no run
    std::string homing = "not homed";        // "homed", "homing", "not homed", "unknown"
    std::vector<std::string> systemMessages; // texts of the lit lamps, in panel order
    std::vector<std::string> machineMessages;
    // False while the controller cannot be asked (no link, or the link is lost): what only
    // the controller knows (line, per cent, remaining, homing, the lamps) is then unknown
    // and published so, never as the last value seen.
    bool controllerKnown = true;

    friend bool operator==(const PlantState&, const PlantState&) = default;
};

// The field's run-list code ("S", "FN"); empty outside 1..12.
std::string FieldCodeOf(int field);

// {"station":"online","link":...,"run":...,"entry":{"row","program","field","fieldNo"}|null,
//  "line":n|null,"percent":n|null,"remaining":n|null,"feedOverride":n|null,
//  "homing":...|"unknown",
//  "systemMessages":[...]|null,"machineMessages":[...]|null,"time":ISO UTC,"ms"?}. Program
//  names are file names: UTF-8 when they are that, else single-byte text. "ms", the
//  publishing time in milliseconds since the epoch, is there when nowMs is given: a
//  subscriber on a synchronised clock measures its delay from it.
QByteArray StateJson(const PlantState& state, std::int64_t nowSec, std::int64_t nowMs = 0);
// {"event":"started"|"ended","row","program","field","fieldNo","start","end"|null,
//  "result":"running"|"finished"|"stopped"|"interrupted"|"error","line"?,"detail"?,"id"?,
//  "ms"?}. "id" is the same for a job's start and end and differs between jobs, so that a
//  subscriber tells a QoS-1 redelivery from a new event; "ms" as for the state.
QByteArray JobEventJson(const JobRecord& job, bool started, const std::string& id = {},
                        std::int64_t nowMs = 0);

} // namespace kvn
