// SettingsFuzzer.cpp: any stored settings text; a well-formed level line among the rest still reads.
#include "engine/core/Log.h"
#include "engine/platform/MemoryPlatform.h"
#include "engine/platform/PlatformSettingsStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

std::int32_t read(const std::string& text) {
    engine::MemoryPlatform platform;
    platform.setSettingsText(text);
    engine::PlatformSettingsStore store(platform);
    return store.getInt("Level", -12345);
}

// The text with every line that names the level taken out, so that only the one we put in can count.
std::string withoutLevelLines(const std::string& text) {
    std::string out;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(begin, end - begin);
        if (line.find("Level") == std::string::npos) out += line + "\n";
        begin = end + 1;
    }
    return out;
}

}  // namespace

// The first four bytes are the level to store and one more says how the line
// is written and where it goes; the rest is whatever else the file holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::ScopedLogCapture quiet;  // the reader warns about the lines it skips; that is its job
    const std::string whole(reinterpret_cast<const char*>(data), size);
    read(whole);  // anything at all: must not crash
    if (size < 5) return 0;

    std::int32_t level = 0;
    std::memcpy(&level, data, sizeof level);
    const std::uint8_t form = data[4];
    const std::string rest = whole.substr(5);
    static const char* const kForms[] = {"Level=%d", " Level = %d ", "\tLevel=%d\r", "Level=  %d", "Level =%d\t"};
    char line[64];
    std::snprintf(line, sizeof line, kForms[form % std::size(kForms)], static_cast<int>(level));
    std::string text;
    if (form & 0x80) {
        // Last in the file: it wins over any earlier level line, well-formed or not.
        text = rest + "\n" + line;
    } else {
        // Among other lines, none of which names the level.
        const std::string others = withoutLevelLines(rest);
        std::size_t at = 0;
        for (int skip = (form >> 3) & 0xF; skip > 0; --skip) {
            const std::size_t next = others.find('\n', at);
            if (next == std::string::npos) break;
            at = next + 1;
        }
        text = others.substr(0, at) + line + "\n" + others.substr(at);
    }
    if (form & 0x40) text = "\xEF\xBB\xBF" + text;
    const std::int32_t got = read(text);
    if (got != level) {
        finding("the level line \"" + std::string(line) + "\" read as " + std::to_string(got));
    }
    return 0;
}
