/*
 * Turns a PlantState snapshot or a job record into compact JSON bytes for publishing. The helpers
 * convert single-byte texts and file names to Unicode and epoch seconds to ISO UTC text. Values
 * that are unknown or absent become null or are left out, so a subscriber never sees a stale
 * value.
 */
#include "share/PlantState.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "machine/Fields.h"

namespace kvn {

namespace {

// Our texts are single-byte (Latin-1) everywhere; JSON wants Unicode.
QString Text(const std::string& s) {
    // Latin-1 maps every byte to the code point of the same value, so any byte string converts
    // without error.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Program names come from the file system, which writes UTF-8 here; a name that is not
// UTF-8 came from elsewhere (a label, an old list) as single bytes.
QString FileNameText(const std::string& s) {
    // A stateless decoder starts every call fresh. hasError() tells whether any sequence was
    // invalid, and then the whole name is taken as Latin-1; e.g. a lone byte 0xE9 becomes "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    return utf8.hasError() ? Text(s) : decoded;
}

QJsonValue Time(std::int64_t sec) {
    // Zero or negative seconds mean no time, e.g. a job that has not ended, and give null.
    if (sec <= 0) return QJsonValue::Null;
    return QDateTime::fromSecsSinceEpoch(sec, Qt::UTC).toString(Qt::ISODate);
}

QJsonArray Texts(const std::vector<std::string>& texts) {
    QJsonArray a;
    for (const auto& t : texts)
        a.append(Text(t));
    return a;
}

} // namespace

std::string FieldCodeOf(int field) {
    return ValidField(field) ? FieldInfoOf(field).code : "";
}

QByteArray StateJson(const PlantState& s, std::int64_t nowSec, std::int64_t nowMs) {
    QJsonObject o;
    o["station"] = "online";
    o["link"] = Text(s.link);
    o["run"] = Text(s.run);
    // "entry" appears only while a row executes; with row 0 it is null rather than absent.
    if (s.row > 0) {
        QJsonObject e;
        e["row"] = s.row;
        e["program"] = FileNameText(s.program);
        e["field"] = Text(FieldCodeOf(s.field));
        e["fieldNo"] = s.field;
        o["entry"] = e;
    } else {
        o["entry"] = QJsonValue::Null;
    }
    // Without the controller, line, percent, remaining, homing and both lamp lists are unknown,
    // whereas link, run and feedOverride are still published.
    const bool known = s.controllerKnown;
    const QJsonValue null(QJsonValue::Null);
    o["line"] = known && s.line > 0 ? QJsonValue(s.line) : null;
    o["percent"] = known && s.percent >= 0 ? QJsonValue(s.percent) : null;
    o["remaining"] = known && s.remainingSec >= 0 ? QJsonValue(s.remainingSec) : null;
    o["feedOverride"] = s.feedOverride > 0 ? QJsonValue(s.feedOverride) : null;
    o["homing"] = known ? Text(s.homing) : QStringLiteral("unknown");
    o["systemMessages"] = known ? QJsonValue(Texts(s.systemMessages)) : null;
    o["machineMessages"] = known ? QJsonValue(Texts(s.machineMessages)) : null;
    o["time"] = Time(nowSec);
    // A JSON number is a double, which holds milliseconds since the epoch exactly because they
    // stay far below 2^53.
    if (nowMs > 0) o["ms"] = static_cast<double>(nowMs);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray JobEventJson(const JobRecord& job, bool started, const std::string& id,
                        std::int64_t nowMs) {
    QJsonObject o;
    o["event"] = started ? "started" : "ended";
    o["row"] = job.row;
    o["program"] = FileNameText(job.program);
    o["field"] = Text(FieldCodeOf(job.field));
    o["fieldNo"] = job.field;
    o["start"] = Time(job.startSec);
    // A start event always has a null end and result "running", whatever job.end holds; line and
    // detail appear only on an end event.
    o["end"] = started ? QJsonValue(QJsonValue::Null) : Time(job.endSec);
    o["result"] = JobEndText(started ? JobEnd::Running : job.end);
    if (!started && job.line > 0) o["line"] = job.line;
    if (!started && !job.detail.empty()) o["detail"] = Text(job.detail);
    // Left out when empty, so subscribers must tolerate events without an id.
    if (!id.empty()) o["id"] = Text(id);
    if (nowMs > 0) o["ms"] = static_cast<double>(nowMs);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace kvn
