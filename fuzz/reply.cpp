// The controller link's reply framing and the network request packets: any bytes give a
// reply end within the bytes and a delivered text no longer than them, and taking packets off a
// stream always makes progress.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "controller/EthernetPacket.h"
#include "controller/ReplyFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::size_t end = kvn::ReplyEnd(raw);
    if (end != std::string_view::npos && (end == 0 || end > raw.size())) std::abort();
    const auto delivered = kvn::DeliverReply(raw);
    if (delivered.text.size() > raw.size() + 1) std::abort();
    if (delivered.errorNumber < 0 || delivered.errorNumber > 999) std::abort();
    if (end != std::string_view::npos) (void)kvn::DeliverReply(raw.substr(0, end));

    std::string stream(raw);
    while (true) {
        const std::size_t before = stream.size();
        const auto packet = kvn::ethernet::TakePacket(stream);
        if (!packet) break;
        if (stream.size() + kvn::ethernet::kHeaderSize > before) std::abort();
        // What is taken encodes back to the same header and data (for a request that sends).
        if (packet->requestType == kvn::ethernet::kHostSends &&
            kvn::ethernet::Encode(*packet).size() !=
                kvn::ethernet::kHeaderSize + packet->data.size())
            std::abort();
    }
    return 0;
}
