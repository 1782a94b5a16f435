// The virtual controller's command line: lines of any bytes, with control characters and
// clock steps between them, never crash it and always get a complete reply.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/VirtualController.h"

namespace {

bool Complete(const std::string& reply) {
    if (reply.empty()) return false;
    if (reply.back() == kvn::sim::kAck) return true;
    return reply.size() >= 8 && reply[reply.size() - 8] == kvn::sim::kBell &&
           reply.back() == kvn::sim::kCr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return -1;
    kvn::sim::VirtualController vc;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = text.substr(start, nl - start);
        if (line.size() == 1 && line[0] >= 1 && line[0] <= 26) {
            if (!Complete(vc.ControlChar(line[0]))) std::abort();
        } else if (line.size() == 2 && line[0] == '~') {
            vc.Advance(static_cast<unsigned char>(line[1])); // a step of the clock, in ms
        } else {
            if (!Complete(vc.Command(line))) std::abort();
        }
        start = nl + 1;
    }
    return 0;
}
