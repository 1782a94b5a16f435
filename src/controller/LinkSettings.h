#pragma once
// The link's settings from section "Communications" of KVN.INI.
//   "Link"     "virtual" (also when missing or unknown), "ethernet" or "serial"
//   "Host"     ethernet host, default 127.0.0.1
//   "Port"     ethernet port, default 1025
//   "Device"   serial device; when missing, "Comm" n names the n-th serial device of the host
//   "Comm"     port number, default 1
//   "BaudRate" serial speed, default 38400
//   "Timeout"  reply time-out in milliseconds, default 20000
//   "SimSpeed" clock speed of the virtual controller, default 1 (real time)
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

enum class LinkKind { Virtual, Ethernet, Serial };

struct LinkSettings {
    LinkKind kind = LinkKind::Virtual;
    std::string host = "127.0.0.1";
    int port = 1025;
    std::string device; // empty: derived from commPort
    int commPort = 1;
    int baudRate = 38400;
    int timeoutMs = 20000;
    double simSpeed = 1.0;
};

std::optional<LinkKind> ParseLinkKind(std::string_view text);
std::string LinkKindName(LinkKind kind);

LinkSettings ReadLinkSettings();
void WriteLinkSettings(const LinkSettings& settings);

// The serial device a port number names: the n-th serial device of the host in name order,
// or /dev/ttyS(n-1) when there are fewer.
std::string SerialDeviceForPort(int n);

} // namespace kvn
