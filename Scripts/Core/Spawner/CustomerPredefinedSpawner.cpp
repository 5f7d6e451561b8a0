// CustomerPredefinedSpawner.cpp: reading the colour string and the disabled list, and creating the fixed queue.
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/motion/PathFollower.h"
#include "engine/motion/SplinePath.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace raftline {

namespace {

// The name a designer knows the stage by: the nearest ancestor under the stage parent.
std::string stageName(const engine::GameObject& object) {
    const engine::GameObject* o = &object;
    while (o->parent() && o->parent()->parent()) o = o->parent();
    return o->name();
}

}  // namespace

CustomerPredefinedSpawner::CustomerPredefinedSpawner() : possibleColorList(ColorChanger::Palette()) {}

std::optional<std::vector<std::int32_t>> CustomerPredefinedSpawner::ParseDisabledList(const std::string& text,
                                                                                    std::string* badPiece) {
    std::vector<std::int32_t> numbers;
    if (text.empty()) return numbers;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        const std::string piece = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        std::size_t first = 0, last = piece.size();
        while (first < last && std::isspace(static_cast<unsigned char>(piece[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(piece[last - 1]))) --last;
        if (first < last && piece[first] == '+') ++first;
        std::int32_t value = 0;
        const char* from = piece.data() + first;
        const char* to = piece.data() + last;
        auto [stop, error] = std::from_chars(from, to, value);
        if (first == last || error != std::errc() || stop != to) {
            if (badPiece) *badPiece = piece;
            return std::nullopt;
        }
        numbers.push_back(value);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return numbers;
}

std::vector<std::int32_t> CustomerPredefinedSpawner::ParseColorString(const std::string& text, int* skipped) {
    std::vector<std::int32_t> colours;
    int noEntry = 0;
    for (char c : text) {
        if (c < '0' || c > '9') continue;
        const int digit = c - '0';
        if (digit >= ColorChanger::kPaletteSize) {
            ++noEntry;  // 8 and 9 name no palette colour
            continue;
        }
        colours.push_back(digit);
    }
    if (skipped) *skipped = noEntry;
    return colours;
}

void CustomerPredefinedSpawner::start() {
    customerToSpawnBasedOnColor.clear();
    customerToDisable.clear();
    if (!customerSpawnerColorDisabled.empty()) {
        std::string bad;
        const auto disabled = ParseDisabledList(customerSpawnerColorDisabled, &bad);
        if (!disabled) {
            const std::string stage = stageName(gameObject());
            engine::logWarning("stage " + stage + ": the hidden-customer list \"" + customerSpawnerColorDisabled +
                               "\" has a piece that is not a whole number (\"" + bad + "\"); the stage gets no customer");
            world().trace().emit("stage_fault", {{"stage", stage}, {"piece", bad}});
            return;
        }
        customerToDisable = *disabled;
    }
    int skipped = 0;
    customerToSpawnBasedOnColor = ParseColorString(customerSpawnerColorString, &skipped);
    if (skipped > 0) {
        engine::logWarning("stage " + stageName(gameObject()) + ": the colour string has " + std::to_string(skipped) +
                           " digit(s) with no palette colour (8 or 9); they are skipped");
    }
    splineComputer = world().findFirstActiveInScene<engine::SplinePath>();

    const std::size_t count = customerToSpawnBasedOnColor.size();
    for (std::size_t k = 0; k < count && CxPrefab; ++k) {
        engine::GameObject& customerObject = world().instantiate(*CxPrefab, CustomerParent);
        if (auto* follower = customerObject.getComponent<engine::PathFollower>()) follower->setPath(splineComputer);
        ColorChanger* colour = customerObject.getComponent<ColorChanger>();
        if (colour) colour->color = possibleColorList[static_cast<std::size_t>(customerToSpawnBasedOnColor[k])];
        Customer* customer = customerObject.getComponent<Customer>();
        const bool hidden = std::find(customerToDisable.begin(), customerToDisable.end(), static_cast<std::int32_t>(k)) !=
                            customerToDisable.end();
        if (hidden && customer) {
            customer->ForceDisabled();
        } else if (colour) {
            colour->ChangeColor(true);
        }
        if (customer) customer->MoveToPositition(true);
        const engine::Vec3 scale = customerObject.transform().localScale();
        customerObject.transform().setLocalScale(engine::Vec3(0.0f));
        const std::int32_t place = static_cast<std::int32_t>(k);
        world().tweens().scale(customerObject.transform(), scale, 0.3f)
            .delay(static_cast<float>(k) * 0.3f / 10.0f)
            .ease(engine::Ease::OutBack)
            .onComplete([this, place] {
                engine::GameObject* camera = world().mainCameraObject();
                if (DockManager* docks = camera ? camera->getComponent<DockManager>() : nullptr) {
                    docks->UpdateCustomerRemainingCount(place);
                }
            });
    }
    world().trace().emit("queue_built", {{"customers", count}, {"source", "stage"}});
}

}  // namespace raftline
