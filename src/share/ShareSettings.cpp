/*
 * Reads and checks the PositionShare section of the INI file, and writes it back. Every text is
 * trimmed on the way in and out. Broker text is parsed into host and port, with bracketed IPv6
 * addresses allowed. The topic prefix defaults to one built from the host name and is checked
 * against the library's topic rules. The keepalive is limited to a range, and a password is read
 * as a file's first line.
 */
#include "share/ShareSettings.h"

#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include <mosquitto.h>

#include "config/Config.h"

namespace kvn {

namespace {

constexpr const char* kSection = "PositionShare";

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    // A text of only blanks gives an empty result rather than npos arithmetic.
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::optional<int> PortOf(const std::string& text) {
    // At most 5 digits keeps the sum far from int overflow; "99999" is then rejected by the range,
    // and "0" or "+80" are rejected too.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

} // namespace

bool ShareSettings::Enabled() const {
    return !Trim(broker).empty();
}

std::optional<BrokerAddress> ParseBroker(const std::string& text, int defaultPort) {
    const std::string t = Trim(text);
    BrokerAddress a;
    a.port = defaultPort;
    // "[::1]:8883" gives host "::1" and port 8883, and "[::1]" keeps the default port. "[::1]x" is
    // rejected, and "[]" yields an empty host that is rejected below.
    if (!t.empty() && t.front() == '[') { // [v6 address] or [v6 address]:port
        const auto close = t.find(']');
        if (close == std::string::npos) return std::nullopt;
        a.host = t.substr(1, close - 1);
        const std::string rest = t.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            auto p = PortOf(rest.substr(1));
            if (!p) return std::nullopt;
            a.port = *p;
        }
    } else {
        const auto colon = t.find(':');
        // Exactly one colon means host:port, e.g. "broker:1883"; "broker:" fails because
        // PortOf("") fails. Two or more colons, e.g. "fe80::1", take the whole text as the host
        // with the default port.
        if (colon != std::string::npos && t.find(':', colon + 1) == std::string::npos) {
            auto p = PortOf(t.substr(colon + 1));
            if (!p) return std::nullopt;
            a.port = *p;
            a.host = t.substr(0, colon);
        } else {
            a.host = t; // a bare v6 address has several colons and no port
        }
    }
    // Rejects texts such as ":1883" or all blanks.
    if (a.host.empty()) return std::nullopt;
    return a;
}

std::string DefaultTopic() {
    // The buffer is zeroed and one byte is kept back, so the name stays NUL-terminated even if it
    // is truncated.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "korvane/station";
    return std::string("korvane/") + name;
}

std::string TopicPrefix(const ShareSettings& settings) {
    std::string t = Trim(settings.topic);
    while (!t.empty() && t.back() == '/')
        t.pop_back();
    // "a/b//" gives "a/b"; a prefix that trims to empty falls back to the host-name default.
    return t.empty() ? DefaultTopic() : t;
}

std::string TopicProblem(const std::string& topic) {
    // Trimmed exactly as TopicPrefix does, so the check applies to the prefix that would be used.
    std::string t = Trim(topic);
    while (!t.empty() && t.back() == '/')
        t.pop_back();
    if (t.empty()) return {}; // the default
    const std::string named = "The topic \"" + t + "\" ";
    // Wildcards are tested first so that they get their own message rather than the library's
    // generic one.
    if (t.find_first_of("+#") != std::string::npos)
        return named + "holds the wildcard \"+\" or \"#\", which may not be published to.";
    // The library's own tests: UTF-8 without control characters and without NUL.
    if (mosquitto_validate_utf8(t.c_str(), static_cast<int>(t.size())) != MOSQ_ERR_SUCCESS ||
        t.find('\0') != std::string::npos)
        return named + "holds a character MQTT does not allow in a topic (a control character "
                       "or text that is not UTF-8).";
    if (mosquitto_pub_topic_check2(t.c_str(), t.size()) != MOSQ_ERR_SUCCESS)
        return named + "is not a topic MQTT allows.";
    // Tested last, since the library's check accepts a leading "$".
    if (t.front() == '$') return named + "begins with \"$\": such topics belong to the broker.";
    return {};
}

int KeepaliveOf(const std::string& text) {
    const std::string t = Trim(text);
    // Blanks, signs, other characters or more than 5 digits give the default, and std::stoi cannot
    // overflow on what passes.
    if (t.empty() || t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos)
        return kDefaultKeepaliveSec;
    const int v = std::stoi(t);
    // E.g. "3" gives the default, while "30" gives 30.
    return v >= 5 && v <= 65535 ? v : kDefaultKeepaliveSec;
}

ShareSettings ReadShareSettings() {
    ShareSettings s;
    s.broker = Trim(ReadIni(kSection, "Broker"));
    s.topic = Trim(ReadIni(kSection, "Topic"));
    s.username = Trim(ReadIni(kSection, "Username"));
    s.passwordFile = Trim(ReadIni(kSection, "PasswordFile"));
    s.caFile = Trim(ReadIni(kSection, "CAFile"));
    s.keepaliveSec = KeepaliveOf(ReadIni(kSection, "Keepalive"));
    return s;
}

void WriteShareSettings(const ShareSettings& s) {
    WriteIni(kSection, "Broker", Trim(s.broker));
    WriteIni(kSection, "Topic", Trim(s.topic));
    WriteIni(kSection, "Username", Trim(s.username));
    WriteIni(kSection, "PasswordFile", Trim(s.passwordFile));
    WriteIni(kSection, "CAFile", Trim(s.caFile));
}

std::optional<std::string> ReadPasswordFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file is nullopt, but an empty file gives an empty string, since getline sets only
    // eof and failbit, not badbit.
    if (!in) return std::nullopt;
    std::string line;
    std::getline(in, line);
    if (in.bad()) return std::nullopt;
    // Only trailing CR or LF are removed, so blanks inside or around the password are kept.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

} // namespace kvn
