// PlatformSettingsStore.cpp: reading the settings text line by line, and writing it back whole.
#include "engine/platform/PlatformSettingsStore.h"

#include "engine/core/PrintableText.h"

#include "engine/core/Log.h"
#include "engine/core/WholeNumber.h"
#include "engine/platform/Platform.h"

#include <cstdio>
#include <string_view>

namespace engine {

namespace {

bool isKeyChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
}

// "key=value", with white space allowed around either side.
bool parseLine(std::string_view line, std::string& key, std::int32_t& value) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string_view keyText = trimSpace(line.substr(0, eq));
    if (keyText.empty()) return false;
    for (char c : keyText) {
        if (!isKeyChar(c)) return false;
    }
    const std::optional<std::int32_t> number = parseWholeNumber(line.substr(eq + 1));
    if (!number) return false;
    key.assign(keyText);
    value = *number;
    return true;
}

// A line as a warning can show it: control bytes escaped, long lines cut.
std::string quoted(std::string_view line) {
    constexpr std::size_t kShown = 40;
    // Cut at a character's first byte, so a character is shown whole or not at all.
    std::size_t cut = std::min(line.size(), kShown);
    while (cut < line.size() && cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    std::string out = "\"";
    for (const char c : printable(line.substr(0, cut))) {
        if (c == '"') out += "\\x22";
        else out += c;
    }
    if (line.size() > cut) out += "...";
    return out + "\"";
}

}  // namespace

PlatformSettingsStore::PlatformSettingsStore(Platform& platform) : platform_(platform) { load(); }

PlatformSettingsStore::~PlatformSettingsStore() { platform_.finishStoringSettings(); }

void PlatformSettingsStore::load() {
    const std::optional<std::string> stored = platform_.readSettingsText();
    if (!stored) return;  // first run: nothing stored yet, nothing to warn about
    std::string_view text = *stored;
    if (text.empty()) {
        logWarning("settings file " + platform_.settingsLocation() + " is empty; playing on with default settings");
        return;
    }
    // An editor may have put a byte-order mark in front.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    // Every line stands alone: one that cannot be read is skipped, so a stray
    // line never costs the player the level stored beside it.
    int skipped = 0;
    int firstSkippedLine = 0;
    std::string firstSkipped;
    int lineNumber = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = trimSpace(text.substr(begin, end - begin));
        begin = end + 1;
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        std::string key;
        std::int32_t value = 0;
        if (parseLine(line, key, value)) {
            values_[key] = value;
        } else if (skipped++ == 0) {
            firstSkippedLine = lineNumber;
            firstSkipped = quoted(line);
        }
    }
    if (skipped > 0) {
        logWarning("settings file " + platform_.settingsLocation() + ": skipped " + std::to_string(skipped) + " unreadable line" +
                   (skipped == 1 ? "" : "s") + " (line " + std::to_string(firstSkippedLine) + ": " + firstSkipped +
                   "); the next save rewrites the file without " + (skipped == 1 ? "it" : "them"));
    }
}

std::string PlatformSettingsStore::text() const {
    std::string out;
    for (const auto& [key, value] : values_) out += key + "=" + std::to_string(value) + "\n";
    return out;
}

void PlatformSettingsStore::setInt(const std::string& key, std::int32_t value) {
    MemorySettingsStore::setInt(key, value);
    platform_.storeSettingsText(text(), [this](bool stored, const std::string& error) { noteStored(stored, error); });
}

void PlatformSettingsStore::noteStored(bool stored, const std::string& error) {
    // A disk that stays full fails every save; saying so each time would bury
    // everything else, so it is said again only after a save has worked.
    if (!stored && !saveFailing_) {
        logWarning("could not save settings to " + platform_.settingsLocation() + ": " + error +
                   " (the game goes on; what it stores is kept in memory)");
    }
    saveFailing_ = !stored;
}

}  // namespace engine
