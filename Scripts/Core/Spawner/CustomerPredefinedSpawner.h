// CustomerPredefinedSpawner.h: a hand-built stage's fixed queue: a colour string and the positions that start hidden.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Template;
class SplinePath;
}  // namespace engine

namespace raftline {

// The colour string names one customer per digit ("12" is two customers, of
// palette colours 1 and 2); every other character is skipped. The disabled list
// is cut at commas and every piece read as a 32-bit whole number (white space
// around it and a sign allowed); each names a queue index whose customer starts
// hidden. A piece that fails the reading ends the start there: the stage gets no
// customer, and the fault is reported once.
class CustomerPredefinedSpawner : public engine::Component {
public:
    engine::GameObject* CustomerParent = nullptr;
    const engine::Template* CxPrefab = nullptr;
    std::string customerSpawnerColorString;
    std::string customerSpawnerColorDisabled;

    CustomerPredefinedSpawner();

    // The readings, also used by the data validator. ParseDisabledList returns
    // nothing when a piece fails, and names that piece in `badPiece`.
    static std::optional<std::vector<std::int32_t>> ParseDisabledList(const std::string& text, std::string* badPiece);
    // Palette indices, one per customer; `skipped` counts digits with no palette
    // entry: 8, 9 and the decimal digits of other scripts (read from UTF-8).
    static std::vector<std::int32_t> ParseColorString(const std::string& text, int* skipped);

protected:
    void start() override;

private:
    // The seats of the stage's rafts, for the trace (the queue should fill them all).
    int stageSeats() const;

    engine::SplinePath* splineComputer = nullptr;
    std::array<engine::Color, 8> possibleColorList;
    std::vector<std::int32_t> customerToSpawnBasedOnColor;
    std::vector<std::int32_t> customerToDisable;
};

}  // namespace raftline
