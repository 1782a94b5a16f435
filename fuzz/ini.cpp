// The INI store over any file content: reading never fails badly, and a value just set reads
// back as set while the file keeps its other sections.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ScratchFile.h"
#include "platform/IniFile.h"
#include "util/Strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const kvn::fuzz::ScratchFile file("KVN.INI");
    const std::string& path = file.Path();
    if (size > 16384) return -1;
    const std::string text(reinterpret_cast<const char*>(data), size);
    file.Write(text);

    // Section and key names from the first line, so that existing entries get hit.
    const std::string first = text.substr(0, text.find('\n'));
    const std::string section = first.size() > 2 ? first.substr(1, first.size() / 2) : "S";
    const std::string key = first.size() > 2 ? first.substr(first.size() / 2) : "K";
    (void)kvn::IniGet(path, section, key);
    (void)kvn::IniGet(path, "Paths", "Programs");

    const bool plain = kvn::Trim(section) == section && kvn::Trim(key) == key && !section.empty() &&
                       !key.empty() && section.find_first_of("[]=\r\n;") == std::string::npos &&
                       key.find_first_of("[]=\r\n;") == std::string::npos &&
                       section.find_first_of("\t") == std::string::npos &&
                       key.find_first_of("\t") == std::string::npos &&
                       key.front() != '#'; // a comment line, not a key
    if (plain && kvn::IniSet(path, section, key, "value 1")) {
        const auto back = kvn::IniGet(path, section, key);
        if (back != std::string("value 1")) std::abort();
    }
    return 0;
}
