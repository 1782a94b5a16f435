#pragma once
// The controller's network request packet: an 8-byte header (request type, request, wValue,
// wIndex, wLength in network byte order) and up to 1492 bytes of data.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn::ethernet {

inline constexpr std::uint8_t kHostSends = 0x40;
inline constexpr std::uint8_t kHostAsks = 0xC0;
inline constexpr std::uint8_t kGetResponse = 0xBF;
inline constexpr std::uint8_t kControlResponse = 0xC4;
inline constexpr std::uint8_t kFlush = 0xB3;
inline constexpr std::uint8_t kReadReady = 0xC2;
inline constexpr std::uint8_t kGetBuffer = 0xC5;
inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kMaxData = 1492;
inline constexpr std::size_t kMaxReplyChunk = 1400;

struct Packet {
    std::uint8_t requestType = 0;
    std::uint8_t request = 0;
    std::uint8_t value0 = 0, value1 = 0; // wValue as its two bytes on the wire
    std::string data;
};

std::string Encode(const Packet& packet);
// A control-response request: the character in the first byte of wValue.
Packet ControlPacket(int code);
// Takes one complete packet off the front of buffer, if there is one. A packet of request
// type 0xC0 (the host asks for data) is the header alone, whatever its wLength says.
std::optional<Packet> TakePacket(std::string& buffer);

} // namespace kvn::ethernet
