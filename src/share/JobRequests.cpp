/*
 * Takes job requests from the plant over MQTT, checks them, enters them into the run list the way
 * scanned bar-code labels would be, and publishes a JSON reply for each one. The share's callback
 * runs on the client's thread and, under the Gate's mutex, posts Arrived to this object's thread.
 * Arrived queues the message, and HandleNext drains the queue one request at a time, with busy_
 * stopping re-entry. Handle does the checks in a fixed order (sender, parse, repeat, name, file,
 * field, room) before feeding labels, and accepted replies are kept in answered_ for repeats. A
 * run start is deferred through a zero timer to StartRun.
 */
#include "share/JobRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>

#include "barcode/BarcodeStation.h"
#include "barcode/LabelHandler.h"
#include "config/Config.h"
#include "platform/AtomicFile.h"
#include "runlist/RunList.h"
#include "share/PositionShare.h"
#include "share/PromptTap.h"
#include "station/Station.h"
#include "util/Strings.h"

namespace kvn {

namespace {

constexpr const char* kSection = "PlantJobs";
// When an accepted reply beyond this count is stored, the oldest is dropped, so a repeat of an id
// older than the last 256 accepted requests is treated as new.
constexpr size_t kRemembered = 256;             // request ids whose answer is kept for a repeat
// A field is taken only when its upper-cased text is exactly one of these letters.
constexpr const char* kFieldLetters = "SATRNM"; // what a field card can name

// A trimmed empty value gives the fallback; otherwise only "0", "no" or "false" (any case) mean
// false. For example, "No " gives false, while "2" or "off" give true.
bool IniFlag(const std::string& key, bool fallback) {
    const std::string v = Trim(ReadIni(kSection, key));
    if (v.empty()) return fallback;
    return v != "0" && Upper(v) != "NO" && Upper(v) != "FALSE";
}

QString Text(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Control characters in a name would garble a reply or a log line.
std::string Printable(std::string s) {
    // Only bytes below 32 and DEL are replaced. Bytes of 128 and above are left as they are, so
    // UTF-8 names survive.
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 32 || c == '\x7F') c = '?';
    return s;
}

std::string Json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace

// An absent key leaves requests disabled and lets accepted entries start.
JobSettings ReadJobSettings() {
    JobSettings s;
    s.enabled = IniFlag("Enabled", false);
    s.user = Trim(ReadIni(kSection, "User"));
    s.start = IniFlag("Start", true);
    return s;
}

// The reason is written only when the caller passed a place for it.
std::optional<JobRequest> ParseJobRequest(const std::string& payload, std::string* why) {
    auto fail = [why](const std::string& text) -> std::optional<JobRequest> {
        if (why) *why = text;
        return std::nullopt;
    };
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray(payload.data(), static_cast<qsizetype>(payload.size())), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return fail("the request is not a JSON object");
    const QJsonObject o = doc.object();
    JobRequest r;
    // A numeric id is formatted with 17 significant digits, so 42 gives "42" and 1.5 gives "1.5".
    // Any other type leaves the id empty, which turns off repeat detection for that request.
    if (o["id"].isString())
        r.id = o["id"].toString().toStdString();
    else if (o["id"].isDouble())
        r.id = QString::number(o["id"].toDouble(), 'g', 17).toStdString();
    if (!o["program"].isString() || o["program"].toString().isEmpty())
        return fail("the request names no program (\"program\")");
    r.program = o["program"].toString().toUtf8().toStdString();
    if (o.contains("field") && !o["field"].isNull()) {
        if (!o["field"].isString()) return fail("\"field\" is not a text");
        // An absent or null field, or one that is blank after trimming, means the field is chosen
        // as for a label without one.
        r.field = Trim(o["field"].toString().toStdString());
    }
    if (o.contains("count")) {
        const double c = o["count"].toDouble(-1);
        // The count must be a JSON number that is whole and within 1..kRunListRows. For example,
        // 2.5 fails because it differs from its int cast 2, and 0 fails the lower bound.
        if (!o["count"].isDouble() || c != static_cast<int>(c) || c < 1 || c > kRunListRows)
            return fail("\"count\" is not a whole number from 1 to " +
                        std::to_string(kRunListRows));
        r.count = static_cast<int>(c);
    }
    if (o.contains("start")) {
        // Only a JSON boolean is taken here; the string "true" is refused.
        if (!o["start"].isBool()) return fail("\"start\" is not true or false");
        r.start = o["start"].toBool();
    }
    return r;
}

std::string SenderProblem(const std::vector<std::pair<std::string, std::string>>& properties,
                          const std::string& user) {
    // With no configured user, every request is refused before its properties are looked at.
    if (user.empty()) return "no plant user is named in KVN.INI ([PlantJobs] User)";
    const auto it = std::find_if(properties.begin(), properties.end(),
                                 [](const auto& p) { return p.first == "user"; });
    // Only the first "user" property is compared first. Later ones may repeat the same name but
    // must not differ.
    if (it == properties.end())
        return "the request names no sender (MQTT 5 user property \"user\")";
    if (it->second != user)
        return "the sender \"" + Printable(it->second) + "\" is not the plant user of this station";
    // A second "user" property naming someone else would make the claim ambiguous.
    for (auto other = std::next(it); other != properties.end(); ++other)
        if (other->first == "user" && other->second != user)
            return "the request names more than one sender";
    return {};
}

JobRequests::JobRequests(Station& station, PositionShare& share, PromptTap& tap,
                         JobSettings settings, bool headless, QObject* parent)
    : QObject(parent), station_(station), share_(share), tap_(tap), settings_(std::move(settings)),
      headless_(headless), gate_(std::make_shared<Gate>()) {
    // The target is set even when requests are disabled, so the destructor always has a gate to
    // clear.
    gate_->target = this;
    if (!settings_.enabled) return;
    // The callback holds the gate by shared pointer, so the gate outlives this object. Holding the
    // mutex while posting means the destructor cannot clear the target between the check and the
    // post.
    share_.SetIncoming({"/jobs/request"}, [gate = gate_](MqttClient::Incoming message) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (!gate->target) return;
        // Onto this object's thread; dropped by Qt should the object end first.
        QMetaObject::invokeMethod(
            gate->target,
            [target = gate->target, m = std::move(message)]() mutable {
                target->Arrived(std::move(m));
            },
            Qt::QueuedConnection);
    });
}

// Once this lock is taken, no new call can be posted to this object, and the null target stops any
// later callback.
JobRequests::~JobRequests() {
    std::lock_guard<std::mutex> lock(gate_->mutex);
    gate_->target = nullptr;
}

void JobRequests::Log(const std::string& line) {
    station_.Log().CmpMsg("Plant job: " + line);
}

void JobRequests::Reply(const std::string& json) {
    // Without a client, the reply is not sent anywhere.
    if (MqttClient* client = share_.Client())
        client->PublishQueued(share_.Topic() + "/jobs/reply", json);
}

void JobRequests::Arrived(MqttClient::Incoming message) {
    // A retained request is an old order the broker keeps: it is not taken.
    if (message.retained) {
        Log("a retained request was ignored");
        return;
    }
    // If a request is already being handled, HandleNext returns at once and the running loop takes
    // this message from the queue.
    queue_.push_back(std::move(message));
    HandleNext();
}

// One request at a time: the label's way waits for the run list and lets events run, during
// which the next request may arrive.
void JobRequests::HandleNext() {
    if (busy_) return;
    busy_ = true;
    while (!queue_.empty()) {
        MqttClient::Incoming m = std::move(queue_.front());
        queue_.pop_front();
        std::string id;
        bool startNow = false;
        // The id is filled whenever the payload parsed, even for a request that is then refused.
        const std::string reply = Handle(m, &id, &startNow);
        Reply(reply);
        const QJsonObject answer =
            QJsonDocument::fromJson(QByteArray::fromStdString(reply)).object();
        // Only what was taken is remembered: a refused order sent again (the program now
        // there) is looked at afresh, and adds nothing when it is refused again.
        if (!id.empty() && answer["result"] == "accepted" && !answer["duplicate"].toBool()) {
            answered_.push_back({id, reply});
            if (answered_.size() > kRemembered) answered_.pop_front();
        }
        if (startNow) {
            // startNow is set only for an accepted reply, which has at least one row, so the first
            // element is the first new row. StartRun runs from the event loop after this pass
            // ends, once per such request.
            const int row = answer["rows"].toArray().first().toInt();
            QTimer::singleShot(0, this, [this, row] { StartRun(row); });
        }
    }
    busy_ = false;
}

std::string JobRequests::Handle(const MqttClient::Incoming& m, std::string* requestId,
                                bool* startNow) {
    QJsonObject reply;
    // A refusal keeps whatever fields were already set on the reply. Its log line shows an empty
    // id when the payload did not parse.
    auto refuse = [&](const std::string& why) {
        reply["result"] = "refused";
        reply["reason"] = Text(why);
        Log("request " + Printable(*requestId) + " refused: " + why);
        return Json(reply);
    };
    std::string why;
    const auto request = ParseJobRequest(m.payload, &why);
    // The request's fields are put on the reply before the sender check, so a refused reply still
    // echoes them.
    if (request) {
        *requestId = request->id;
        reply["id"] = Text(request->id);
        reply["program"] = Text(request->program);
        reply["field"] = Text(request->field);
        reply["count"] = request->count;
    }
    // The sender first: nothing of a stranger's request is looked at further.
    if (const std::string who = SenderProblem(m.userProperties, settings_.user); !who.empty())
        return refuse(who);
    if (!request) return refuse(why);
    // Only accepted replies are in answered_. The repeat gets the first reply's rows and start
    // with "duplicate" added, which keeps HandleNext from storing it again or starting a run.
    if (!request->id.empty()) {
        const auto seen = std::find_if(answered_.begin(), answered_.end(),
                                       [&](const Answer& a) { return a.id == request->id; });
        if (seen != answered_.end()) {
            // A QoS-1 repeat or a resent order: the same answer, nothing added again.
            QJsonObject again =
                QJsonDocument::fromJson(QByteArray::fromStdString(seen->reply)).object();
            again["duplicate"] = true;
            Log("request " + Printable(request->id) + " repeated; answered as before");
            return Json(again);
        }
    }

    // The parser guarantees a non-empty program, so reading name[0] is in range.
    const std::string& name = request->program;
    // A label's header splits at "^" and ends at "!", "%" opens a percent label and a first
    // byte 0xD1 a lead the label skips: such a name would be read as another name. The rest
    // is the label's own check.
    if (!SafeProgramName(name) || !ProgramNameProblem(name).empty() ||
        name.find_first_of("^!%") != std::string::npos || name[0] == '\xD1')
        return refuse("\"" + Printable(name) + "\" is not a program name");
    const std::string path = station_.ProgPath() + name;
    // An empty program path is refused rather than looking up the bare name.
    if (station_.ProgPath().empty() || !FileExists(path))
        return refuse("the program file " + Printable(path) + " does not exist");
    // A lower-case "s" becomes "S" and is taken; "SA" is refused for its length.
    std::string letter = Upper(request->field);
    if (!letter.empty() &&
        (letter.size() != 1 || std::string(kFieldLetters).find(letter) == std::string::npos))
        return refuse("the field \"" + Printable(request->field) +
                      "\" is not one a label can name (S, A, T, R, N or M)");

    BarcodeStation& barcode = station_.Barcode();
    LabelHandler& labels = barcode.Labels();
    barcode.AutoSel(); // the automatic field selection, loaded as for a scanned label
    // The room check uses the rows filled after the automatic field selection. For example, with
    // 95 rows filled and a limit of 100, a count of 10 is refused with room for 5 reported.
    const int first = labels.LastFilledRow() + 1;
    if (labels.LastFilledRow() + request->count > kRunListRows)
        return refuse("the run list has room for " +
                      std::to_string(kRunListRows - labels.LastFilledRow()) + " more entries");
    // This is read before any rows are added, so the start decision reflects the run's state when
    // the request arrived.
    const bool running = station_.RunUnderWay();

    std::vector<std::string> messages;
    {
        // Prompts the label handlers raise while this scope lives are collected, and they are read
        // out before the scope ends.
        PromptTap::Scope tap(tap_);
        for (int i = 0; i < request->count; ++i) {
            const int before = labels.LastFilledRow();
            if (!letter.empty()) labels.ReadPercentLabel("%" + letter + "%");
            labels.ReadCaretLabel(name + "!");
            // A pass that adds no row ends the loop, so fewer rows than the count may be taken.
            // The reply's rows list only what was actually added.
            if (labels.LastFilledRow() == before) break;
        }
        messages = tap.Messages();
    }
    const int last = labels.LastFilledRow();
    QJsonArray rows;
    for (int r = first; r <= last; ++r)
        rows.append(r);
    reply["rows"] = rows;
    if (last < first) {
        // When no row was added, the last collected prompt, if any, becomes the reason.
        std::string reason = messages.empty() ? "the run list did not take it" : messages.back();
        return refuse(reason);
    }
    reply["result"] = "accepted";
    std::string start = "not asked";
    // The run starts only when both the request and the settings allow it and no run is under way,
    // and only then is startNow set.
    if (!request->start || !settings_.start) {
        start = "not asked";
    } else if (running) {
        start = "behind the running entries";
    } else {
        start = headless_ ? "now" : "asking the operator";
        *startNow = true;
    }
    reply["start"] = Text(start);
    if (!messages.empty())
        reply["notices"] = QJsonArray::fromStringList([&] {
            QStringList l;
            for (const auto& t : messages)
                l << Text(t);
            return l;
        }());
    Log("request " + Printable(request->id) + " accepted: " + Printable(name) + " in rows " +
        std::to_string(first) + " to " + std::to_string(last) + ", start " + start);
    return Json(reply);
}

void JobRequests::StartRun(int row) {
    // This is checked again because time has passed since the request was handled and a run may
    // have begun.
    if (station_.RunUnderWay()) return; // the new rows run in their turn
    // The window's operator decides; the message poll pauses while the question is open.
    if (!headless_ && !station_.Doors().AskYesNo(
                          "The plant asks to run " +
                              Printable(Trim(station_.List().Cells().Text(row, ColProgram))) +
                              " (run-list entry " + std::to_string(row) + "). Start the run now?",
                          "Plant job")) {
        Log("the operator did not start entry " + std::to_string(row));
        return;
    }
    if (!station_.Run().StartEnabled()) {
        Log("entry " + std::to_string(row) + " waits: Start is not possible now");
        return;
    }
    // The first new row is made the active cell before Start, so the run begins at that entry.
    station_.List().Cells().SetActive(row, ColProgram);
    station_.List().Edited();
    station_.Run().Start();
}

} // namespace kvn
