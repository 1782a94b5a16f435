/*
 * Reads and writes the link settings in the "Communications" section through ReadIni,
 * ReadIniNumber and WriteIni, keeping the defaults of LinkSettings wherever a stored value is
 * missing or out of range. It also maps a serial port number to one of the host's serial devices.
 */
#include "controller/LinkSettings.h"

#include "config/Config.h"
#include "config/Settings.h"
#include "util/Strings.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <vector>

namespace kvn {
namespace {
const char kSection[] = "Communications";
}

std::optional<LinkKind> ParseLinkKind(std::string_view text) {
    // The kind is matched after trimming and upper-casing, so " Ethernet " gives Ethernet.
    // Anything else, the empty text included, gives nullopt.
    std::string t = Upper(Trim(text));
    if (t == "VIRTUAL") return LinkKind::Virtual;
    if (t == "ETHERNET") return LinkKind::Ethernet;
    if (t == "SERIAL") return LinkKind::Serial;
    return std::nullopt;
}

std::string LinkKindName(LinkKind kind) {
    switch (kind) {
    case LinkKind::Ethernet:
        return "ethernet";
    case LinkKind::Serial:
        return "serial";
    // Virtual falls here, so each name written by WriteLinkSettings parses back to the same kind.
    default:
        return "virtual";
    }
}

LinkSettings ReadLinkSettings() {
    LinkSettings s;
    // A fresh installation without a "Link" key talks to the virtual controller, so that
    // nothing moves before a machine is configured.
    s.kind = ParseLinkKind(ReadIni(kSection, "Link")).value_or(LinkKind::Virtual);
    std::string host = Trim(ReadIni(kSection, "Host"));
    // A missing or blank Host keeps the default 127.0.0.1.
    if (!host.empty()) s.host = host;
    int port = static_cast<int>(ReadIniNumber(kSection, "Port", 1025));
    // A port of 0, a negative one or one above 65535 (70000, say) leaves the default 1025.
    if (port > 0 && port < 65536) s.port = port;
    s.commPort = CommPort();
    s.baudRate = BaudRate();
    s.timeoutMs = TimeoutMs();
    s.device = Trim(ReadIni(kSection, "Device"));
    double speed = ReadIniNumber(kSection, "SimSpeed", 1);
    // A zero or negative SimSpeed falls back to 1, real time.
    s.simSpeed = speed > 0 ? speed : 1;
    return s;
}

void WriteLinkSettings(const LinkSettings& s) {
    WriteIni(kSection, "Link", LinkKindName(s.kind));
    WriteIni(kSection, "Host", s.host);
    WriteIni(kSection, "Port", std::to_string(s.port));
    WriteIni(kSection, "Device", s.device);
    WriteIni(kSection, "Comm", std::to_string(s.commPort));
    WriteIni(kSection, "BaudRate", std::to_string(s.baudRate));
    WriteIni(kSection, "Timeout", std::to_string(s.timeoutMs));
}

std::string SerialDeviceForPort(int n) {
    // Port numbers below 1 count as port 1.
    if (n < 1) n = 1;
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names.push_back(info.systemLocation().toStdString());
    // The sort is by plain text, so "/dev/ttyS10" comes before "/dev/ttyS2". With the devices
    // [/dev/ttyS0, /dev/ttyUSB0], n = 2 gives /dev/ttyUSB0 and n = 5 gives /dev/ttyS4.
    std::sort(names.begin(), names.end());
    if (static_cast<std::size_t>(n) <= names.size()) return names[static_cast<std::size_t>(n - 1)];
    return "/dev/ttyS" + std::to_string(n - 1);
}

} // namespace kvn
