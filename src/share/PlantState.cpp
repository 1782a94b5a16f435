#include "share/PlantState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "machine/Fields.h"

namespace kvn {

namespace {

// Our texts are single-byte (Latin-1) everywhere; JSON wants Unicode.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QJsonValue Time(std::int64_t sec) {
    if (sec <= 0) return QJsonValue::Null;
    return QDateTime::fromSecsSinceEpoch(sec, Qt::UTC).toString(Qt::ISODate);
}

QJsonArray Texts(const std::vector<std::string>& texts) {
    QJsonArray a;
    for (const auto& t : texts) a.append(Text(t));
    return a;
}

} // namespace

std::string FieldCodeOf(int field) {
    return ValidField(field) ? FieldInfoOf(field).code : "";
}

QByteArray StateJson(const PlantState& s, std::int64_t nowSec) {
    QJsonObject o;
    o["station"] = "online";
    o["link"] = Text(s.link);
    o["run"] = Text(s.run);
    if (s.row > 0) {
        QJsonObject e;
        e["row"] = s.row;
        e["program"] = Text(s.program);
        e["field"] = Text(FieldCodeOf(s.field));
        e["fieldNo"] = s.field;
        o["entry"] = e;
    } else {
        o["entry"] = QJsonValue::Null;
    }
    o["line"] = s.line > 0 ? QJsonValue(s.line) : QJsonValue(QJsonValue::Null);
    o["percent"] = s.percent >= 0 ? QJsonValue(s.percent) : QJsonValue(QJsonValue::Null);
    o["remaining"] = s.remainingSec >= 0 ? QJsonValue(s.remainingSec) : QJsonValue(QJsonValue::Null);
    o["homing"] = Text(s.homing);
    o["systemMessages"] = Texts(s.systemMessages);
    o["machineMessages"] = Texts(s.machineMessages);
    o["time"] = Time(nowSec);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray JobEventJson(const JobRecord& job, bool started) {
    QJsonObject o;
    o["event"] = started ? "started" : "ended";
    o["row"] = job.row;
    o["program"] = Text(job.program);
    o["field"] = Text(FieldCodeOf(job.field));
    o["fieldNo"] = job.field;
    o["start"] = Time(job.startSec);
    o["end"] = started ? QJsonValue(QJsonValue::Null) : Time(job.endSec);
    o["result"] = JobEndText(started ? JobEnd::Running : job.end);
    if (!started && job.line > 0) o["line"] = job.line;
    if (!started && !job.detail.empty()) o["detail"] = Text(job.detail);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace kvn
