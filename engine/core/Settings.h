// Settings.h: persistent integer settings by key: a file store and an in-memory store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace engine {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const = 0;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual bool hasKey(const std::string& key) const = 0;
};

// Values in memory only: tests, and the browser when storage is unavailable.
class MemorySettingsStore : public SettingsStore {
public:
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }

protected:
    std::map<std::string, std::int32_t> values_;
};

// A small text file, one "key=value" line per setting, read once at
// construction. Every write replaces the file atomically: the new contents go
// to a temporary file beside it, are flushed to disk, and the temporary file is
// renamed over the old one, so a crash leaves either the old or the new file.
// A missing file reads as defaults; an empty one reads as defaults with one
// warning. Lines stand alone: white space around the key and the number is
// allowed, a byte-order mark is ignored, and a line that still cannot be read
// is skipped with one warning for the file, so the lines beside it (above all
// the stored level) keep their values. The game goes on either way.
class FileSettingsStore final : public MemorySettingsStore {
public:
    explicit FileSettingsStore(std::filesystem::path path);

    void setInt(const std::string& key, std::int32_t value) override;
    const std::filesystem::path& path() const { return path_; }

private:
    void load();
    bool save() const;

    std::filesystem::path path_;
};

}  // namespace engine
