// TweenTargets.cpp: the open-addressed table of target keys, and the lists of tweens linked through it.
#include "engine/motion/TweenTargets.h"

namespace engine::tween {

// Threads a doubly linked list of tweens per target through the pool's details, so the table holds
// just each list's ends and length. New tweens join at the tail, and walking back from the newest
// gives the order a rewind needs. Lookups probe linearly from a key's home slot to the first free
// one, which relies on a table at most half full and on erasing without gaps. A tween's target
// must not change while it is linked, since removal finds the list by it.
void TweenTargets::add(TweenPool& pool, std::uint32_t index) {
    Detail& d = pool.detail(index);
    Entry& e = findOrInsert(d.target);
    d.prevOnTarget = e.tail;
    d.nextOnTarget = kNone;
    if (e.tail != kNone) {
        pool.detail(e.tail).nextOnTarget = index;
    } else {
        e.head = index;
    }
    e.tail = index;
    ++e.count;
}

void TweenTargets::remove(TweenPool& pool, std::uint32_t index) {
    Detail& d = pool.detail(index);
    Entry* e = find(d.target);
    if (!e) return;
    if (d.prevOnTarget != kNone) {
        pool.detail(d.prevOnTarget).nextOnTarget = d.nextOnTarget;
    } else {
        e->head = d.nextOnTarget;
    }
    if (d.nextOnTarget != kNone) {
        pool.detail(d.nextOnTarget).prevOnTarget = d.prevOnTarget;
    } else {
        e->tail = d.prevOnTarget;
    }
    d.prevOnTarget = kNone;
    d.nextOnTarget = kNone;
    // Comes last because erasing shifts other entries, after which e may point at another key's
    // list.
    if (--e->count == 0) erase(*e);
}

int TweenTargets::count(const void* key) const {
    const Entry* e = find(key);
    return e ? static_cast<int>(e->count) : 0;
}

std::uint32_t TweenTargets::newest(const void* key) const {
    const Entry* e = find(key);
    return e ? e->tail : kNone;
}

std::size_t TweenTargets::home(const void* key) const {
    // Fibonacci hashing spreads the aligned, clustered addresses of components.
    const auto bits = reinterpret_cast<std::uintptr_t>(key);
    const std::uint64_t h = static_cast<std::uint64_t>(bits >> 3) * 0x9E3779B97F4A7C15ull;
    // The mask works as a modulo because the size is a power of two: 64, then doubled.
    return static_cast<std::size_t>(h >> 32) & (table_.size() - 1);
}

TweenTargets::Entry* TweenTargets::find(const void* key) {
    return const_cast<Entry*>(static_cast<const TweenTargets*>(this)->find(key));
}

const TweenTargets::Entry* TweenTargets::find(const void* key) const {
    if (!key || table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        if (table_[i].key == key) return &table_[i];
        if (!table_[i].key) return nullptr;
    }
}

TweenTargets::Entry& TweenTargets::findOrInsert(const void* key) {
    if (Entry* e = find(key)) return *e;
    // Keeps a free slot for every probe loop to stop at: with 64 slots, the 33rd key grows the
    // table. The home slot is computed afterwards, since it depends on the size.
    if ((used_ + 1) * 2 > table_.size()) grow();
    const std::size_t mask = table_.size() - 1;
    std::size_t i = home(key);
    while (table_[i].key) i = (i + 1) & mask;
    table_[i] = Entry{key, kNone, kNone, 0};
    ++used_;
    return table_[i];
}

void TweenTargets::erase(Entry& entry) {
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    const std::size_t mask = table_.size() - 1;
    std::size_t hole = static_cast<std::size_t>(&entry - table_.data());
    for (std::size_t j = (hole + 1) & mask; table_[j].key; j = (j + 1) & mask) {
        const std::size_t k = home(table_[j].key);
        // An entry may fill the hole only if its home is not cyclically after the hole, up to j.
        // With hole 5 and j 6, home 5 moves and home 6 stays; the second case handles wrapping, as
        // with hole 63 and j 0.
        const bool movable = (hole <= j) ? (k <= hole || k > j) : (k <= hole && k > j);
        if (movable) {
            table_[hole] = table_[j];
            hole = j;
        }
    }
    table_[hole] = Entry{};
    --used_;
}

void TweenTargets::grow() {
    std::vector<Entry> old = std::move(table_);
    table_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    used_ = 0;
    const std::size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
        if (!e.key) continue;
        std::size_t i = home(e.key);
        while (table_[i].key) i = (i + 1) & mask;
        table_[i] = e;
        ++used_;
    }
}

}  // namespace engine::tween
