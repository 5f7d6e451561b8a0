// Settings.h: integer settings by key: the interface the game reads them through, and an in-memory store.
#pragma once

#include <cstdint>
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

// Values in memory only: tests, and the base of the store that persists them
// through the platform (PlatformSettingsStore).
class MemorySettingsStore : public SettingsStore {
public:
    std::int32_t getInt(const std::string& key, std::int32_t defaultValue) const override;
    void setInt(const std::string& key, std::int32_t value) override;
    bool hasKey(const std::string& key) const override { return values_.count(key) != 0; }

protected:
    std::map<std::string, std::int32_t> values_;
};

}  // namespace engine
