// CustomerPredefinedSpawner.cpp: reading the colour string and the disabled list, and creating the fixed queue.
#include "Scripts/Core/Spawner/CustomerPredefinedSpawner.h"

#include "Scripts/ColorChanger.h"
#include "Scripts/Core/Customer.h"
#include "Scripts/Core/DockManager.h"
#include "Scripts/Core/GameEvents.h"
#include "Scripts/Core/LevelComponents.h"
#include "Scripts/Core/Raft.h"
#include "engine/core/Log.h"
#include "engine/core/WholeNumber.h"
#include "engine/core/World.h"
#include "engine/motion/TweenScheduler.h"
#include "engine/core/EventHub.h"
#include "engine/motion/PathFollower.h"
#include "engine/motion/SplinePath.h"

#include <algorithm>

namespace raftline {

namespace {

// The fixed queue grows in customer after customer, ten of them growing at any moment.
constexpr float kGrowSeconds = 0.3f;
constexpr float kGrowingTogether = 10.0f;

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
        const std::optional<std::int32_t> value = engine::parseWholeNumber(piece);
        if (!value) {
            if (badPiece) *badPiece = piece;
            return std::nullopt;
        }
        numbers.push_back(*value);
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return numbers;
}

namespace {

// The zero of every run of ten decimal digits outside ASCII (Unicode's Nd
// category, as of Unicode 14): a designer's text may hold any of them, and none
// names a palette colour.
constexpr char32_t kOtherScriptZeros[] = {
    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,   0xBE6,   0xC66,   0xCE6,   0xD66,   0xDE6,
    0xE50,   0xED0,   0xF20,   0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,
    0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,  0x104A0, 0x10D30, 0x11066,
    0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50,
    0x11DA0, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E950, 0x1FBF0};

bool isOtherScriptDigit(char32_t c) {
    for (char32_t zero : kOtherScriptZeros) {
        if (c >= zero && c < zero + 10) return true;
    }
    return false;
}

// The next code point of UTF-8 text; a byte that starts no valid sequence reads as itself.
char32_t nextCodePoint(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length <= 1 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return lead;
    }
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    // An overlong form (two bytes for "1") is no character, and read as one it
    // would add a customer that no designer typed; nor are surrogate halves or
    // values past the last code point.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kShortest[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++i;
        return lead;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

std::vector<std::int32_t> CustomerPredefinedSpawner::ParseColorString(const std::string& text, int* skipped) {
    std::vector<std::int32_t> colors;
    int noEntry = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (c >= U'0' && c <= U'9') {
            const int digit = static_cast<int>(c - U'0');
            if (digit < ColorChanger::kPaletteSize) {
                colors.push_back(digit);
            } else {
                ++noEntry;  // 8 and 9 name no palette colour
            }
        } else if (isOtherScriptDigit(c)) {
            ++noEntry;
        }
    }
    if (skipped) *skipped = noEntry;
    return colors;
}

int CustomerPredefinedSpawner::stageSeats() const {
    // Every raft of the stage lies below this component's object.
    int seats = 0;
    std::vector<const engine::GameObject*> stack{&gameObject()};
    while (!stack.empty()) {
        const engine::GameObject* o = stack.back();
        stack.pop_back();
        if (const Raft* raft = o->getComponent<Raft>()) {
            seats += raft->seatCount();
            continue;
        }
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    }
    return seats;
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
            world().events().publish(StageFault{stage, bad});
            return;
        }
        customerToDisable = *disabled;
    }
    int skipped = 0;
    customerToSpawnBasedOnColor = ParseColorString(customerSpawnerColorString, &skipped);
    if (skipped > 0) {
        engine::logWarning("stage " + stageName(gameObject()) + ": the colour string has " + std::to_string(skipped) +
                           " digit(s) with no palette colour (8, 9, or a digit of another script); they are skipped");
    }
    splineComputer = world().findFirstActiveInScene<engine::SplinePath>();

    const std::size_t count = customerToSpawnBasedOnColor.size();
    for (std::size_t k = 0; k < count && CxPrefab; ++k) {
        engine::GameObject& customerObject = world().instantiate(*CxPrefab, CustomerParent);
        if (auto* follower = customerObject.getComponent<engine::PathFollower>()) follower->setPath(splineComputer);
        ColorChanger* changer = customerObject.getComponent<ColorChanger>();
        if (changer) changer->color = possibleColorList[static_cast<std::size_t>(customerToSpawnBasedOnColor[k])];
        Customer* customer = customerObject.getComponent<Customer>();
        const bool hidden = std::find(customerToDisable.begin(), customerToDisable.end(), static_cast<std::int32_t>(k)) !=
                            customerToDisable.end();
        if (hidden && customer) {
            customer->ForceDisabled();
        } else if (changer) {
            changer->ChangeColor(true);
        }
        if (customer) customer->MoveToPositition(true);
        const engine::Vec3 scale = customerObject.transform().localScale();
        customerObject.transform().setLocalScale(engine::Vec3(0.0f));
        const std::int32_t place = static_cast<std::int32_t>(k);
        world()
            .tweens()
            .scale(customerObject.transform(), scale, kGrowSeconds)
            .delay(static_cast<float>(k) * kGrowSeconds / kGrowingTogether)
            .ease(engine::Ease::OutBack)
            .onComplete([this, place] {
                // The label counts up as the queue grows in and ends on the full count
                // (1, 2, ..., N), which is what a player reads as "customers waiting".
                if (DockManager* docks = levelComponent<DockManager>(world())) {
                    docks->UpdateCustomerRemainingCount(place + 1);
                }
            });
    }
    world().events().publish(QueueBuilt{count, stageSeats(), QueueBuilt::Source::Stage});
}

}  // namespace raftline
