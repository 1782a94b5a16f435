#pragma once
// kvn-label and the zbar decoder run as a plant would run them.
#include <stdio.h>

#include <string>

namespace kvn::test {

// The standard output of a shell command, as bytes.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// What kvn-label writes to its standard output for these arguments.
inline std::string LabelTool(const std::string& args) {
    return CommandOutput(std::string(KVN_LABEL_TOOL) + " " + args + " --gap 0");
}

// The bytes of the symbol in a picture, exactly: "binary" turns zbar's character set
// guessing off and leaves no line end.
inline std::string DecodeSymbol(const std::string& picture) {
    return CommandOutput("zbarimg --raw -q -Sbinary '" + picture + "' 2>/dev/null");
}

// zbar's name of the symbology, as in "QR-Code" or "CODE-128".
inline std::string SymbologyOf(const std::string& picture) {
    const std::string out = CommandOutput("zbarimg -q '" + picture + "' 2>/dev/null");
    return out.substr(0, out.find(':'));
}

} // namespace kvn::test
