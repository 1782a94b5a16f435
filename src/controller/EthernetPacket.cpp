#include "controller/EthernetPacket.h"

namespace kvn::ethernet {

std::string Encode(const Packet& p) {
    std::string out(kHeaderSize, '\0');
    auto len = static_cast<std::uint16_t>(p.data.size());
    out[0] = static_cast<char>(p.requestType);
    out[1] = static_cast<char>(p.request);
    out[2] = static_cast<char>(p.value0);
    out[3] = static_cast<char>(p.value1);
    out[6] = static_cast<char>(len >> 8);
    out[7] = static_cast<char>(len & 0xFF);
    return out + p.data;
}

Packet ControlPacket(int code) {
    Packet p;
    p.requestType = kHostAsks;
    p.request = kControlResponse;
    p.value0 = static_cast<std::uint8_t>(code);
    return p;
}

std::optional<Packet> TakePacket(std::string& buffer) {
    if (buffer.size() < kHeaderSize) return std::nullopt;
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer[i]); };
    // A request that asks for data carries none: its wLength is the size of the answer it
    // asks for (the read-ready request gives 2).
    std::size_t len = byte(0) == kHostAsks ? 0 : (static_cast<std::size_t>(byte(6)) << 8) | byte(7);
    if (buffer.size() < kHeaderSize + len) return std::nullopt;
    Packet p;
    p.requestType = byte(0);
    p.request = byte(1);
    p.value0 = byte(2);
    p.value1 = byte(3);
    p.data = buffer.substr(kHeaderSize, len);
    buffer.erase(0, kHeaderSize + len);
    return p;
}

} // namespace kvn::ethernet
