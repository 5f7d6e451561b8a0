// Animator.cpp: parameter storage.
#include "engine/render/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

// Keeps the named parameters in two maps, one for bools and one for integers, and fills them from
// the scene data on first use. Every add, has, get and set calls declareFromData before it looks a
// name up, so the data's parameters exist whichever call comes first; it is const, with mutable
// members, because a read may be that call. A get or set of a name missing from its map ends in
// warnUnknown and leaves the values alone.
void Animator::declareFromData() const {
    if (declared_) return;
    declared_ = true;
    for (const std::string& name : boolNames_) bools_.emplace(name, false);
    for (const auto& [name, value] : intData_) ints_.emplace(name, value);
    // The data's copy is read only here, once; every customer carries an animator.
    std::vector<std::string>().swap(boolNames_);
    intData_.clear();
}

void Animator::warnUnknown(std::string_view kind, std::string_view name) const {
    logWarning("Animator on " + gameObject().name() + " has no " + std::string(kind) + " parameter \"" + std::string(name) +
               "\"");
}

// Declaring the data's parameters first lets the value given here win over one of the same name;
// the change count stays as it was.
void Animator::addBool(std::string name, bool value) {
    declareFromData();
    bools_[std::move(name)] = value;
}

void Animator::addInteger(std::string name, std::int32_t value) {
    declareFromData();
    ints_[std::move(name)] = value;
}

bool Animator::hasBool(std::string_view name) const {
    declareFromData();
    return bools_.find(name) != bools_.end();
}

bool Animator::hasInteger(std::string_view name) const {
    declareFromData();
    return ints_.find(name) != ints_.end();
}

bool Animator::getBool(std::string_view name) const {
    declareFromData();
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        warnUnknown("bool", name);
        return false;
    }
    return it->second;
}

void Animator::setBool(std::string_view name, bool value) {
    declareFromData();
    auto it = bools_.find(name);
    if (it == bools_.end()) {
        warnUnknown("bool", name);
        return;
    }
    // Only a real change counts: setting true twice on a false parameter adds one.
    if (it->second != value) ++changes_;
    it->second = value;
}

std::int32_t Animator::getInteger(std::string_view name) const {
    declareFromData();
    auto it = ints_.find(name);
    if (it == ints_.end()) {
        warnUnknown("integer", name);
        return 0;
    }
    return it->second;
}

void Animator::setInteger(std::string_view name, std::int32_t value) {
    declareFromData();
    auto it = ints_.find(name);
    if (it == ints_.end()) {
        warnUnknown("integer", name);
        return;
    }
    if (it->second != value) ++changes_;
    it->second = value;
}

}  // namespace engine
