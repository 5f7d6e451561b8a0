// SmallFunction.h: a move-only callable stored inline, so that a tween's callbacks cost no heap allocation.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

// Callables up to this size (a lambda capturing `this`, a shared pointer and a
// few values) live inside the object; larger ones fall back to the heap.
inline constexpr std::size_t kSmallFunctionCapacity = 48;

// One callable with its signature erased. SmallFunction<Sig> is the typed face;
// the tween scheduler keeps callables of different signatures in the same
// storage and knows from the tween's kind which signature each one has.
class ErasedCallable {
public:
    ErasedCallable() noexcept = default;
    ErasedCallable(ErasedCallable&& other) noexcept { takeFrom(other); }
    ErasedCallable& operator=(ErasedCallable&& other) noexcept {
        if (this != &other) {
            reset();
            takeFrom(other);
        }
        return *this;
    }
    ErasedCallable(const ErasedCallable&) = delete;
    ErasedCallable& operator=(const ErasedCallable&) = delete;
    ~ErasedCallable() { reset(); }

    explicit operator bool() const noexcept { return invoke_ != nullptr; }
    // True when the callable did not fit and lives on the heap.
    bool onHeap() const noexcept { return manage_ && manage_(Op::IsOnHeap, nullptr, nullptr); }

    void reset() noexcept {
        if (manage_) manage_(Op::Destroy, storage_, nullptr);
        invoke_ = nullptr;
        manage_ = nullptr;
    }

    // Calls the callable as a Sig; Sig must be the signature it was made with.
    template <class Sig, class... Args>
    decltype(auto) call(Args&&... args) const;

    template <class Sig, class F>
    void emplace(F&& f);

private:
    enum class Op { Move, Destroy, IsOnHeap };
    using Manage = bool (*)(Op, void* self, void* from);

    template <class F>
    static constexpr bool fitsInline = sizeof(F) <= kSmallFunctionCapacity &&
                                       alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

    void takeFrom(ErasedCallable& other) noexcept {
        if (other.manage_) {
            other.manage_(Op::Move, storage_, other.storage_);
        } else {
            std::memcpy(storage_, other.storage_, sizeof(storage_));
        }
        invoke_ = other.invoke_;
        manage_ = other.manage_;
        other.invoke_ = nullptr;
        other.manage_ = nullptr;
    }

    template <class Sig>
    struct Invoker;

    alignas(std::max_align_t) mutable unsigned char storage_[kSmallFunctionCapacity];
    void (*invoke_)() = nullptr;  // really Invoker<Sig>::Fn, cast back in call()
    Manage manage_ = nullptr;     // null: trivially movable and destructible in place
};

static_assert(sizeof(ErasedCallable) == kSmallFunctionCapacity + 2 * sizeof(void*), "a callable should fill one cache line");

template <class R, class... A>
struct ErasedCallable::Invoker<R(A...)> {
    using Fn = R (*)(void*, A...);

    template <class F>
    static R inlineCall(void* storage, A... args) {
        if constexpr (std::is_void_v<R>) {
            (*static_cast<F*>(storage))(std::forward<A>(args)...);
        } else {
            return (*static_cast<F*>(storage))(std::forward<A>(args)...);
        }
    }
    template <class F>
    static R heapCall(void* storage, A... args) {
        F* f = *static_cast<F**>(storage);
        if constexpr (std::is_void_v<R>) {
            (*f)(std::forward<A>(args)...);
        } else {
            return (*f)(std::forward<A>(args)...);
        }
    }
};

template <class Sig, class... Args>
decltype(auto) ErasedCallable::call(Args&&... args) const {
    auto fn = reinterpret_cast<typename Invoker<Sig>::Fn>(invoke_);
    return fn(storage_, std::forward<Args>(args)...);
}

template <class Sig, class F>
void ErasedCallable::emplace(F&& f) {
    using Stored = std::decay_t<F>;
    reset();
    if constexpr (fitsInline<Stored>) {
        ::new (static_cast<void*>(storage_)) Stored(std::forward<F>(f));
        invoke_ = reinterpret_cast<void (*)()>(&Invoker<Sig>::template inlineCall<Stored>);
        if constexpr (!(std::is_trivially_copyable_v<Stored> && std::is_trivially_destructible_v<Stored>)) {
            manage_ = [](Op op, void* self, void* from) {
                if (op == Op::Move) {
                    Stored* source = static_cast<Stored*>(from);
                    ::new (self) Stored(std::move(*source));
                    source->~Stored();
                } else if (op == Op::Destroy) {
                    static_cast<Stored*>(self)->~Stored();
                }
                return false;
            };
        }
    } else {
        Stored* heap = new Stored(std::forward<F>(f));
        std::memcpy(storage_, &heap, sizeof(heap));
        invoke_ = reinterpret_cast<void (*)()>(&Invoker<Sig>::template heapCall<Stored>);
        manage_ = [](Op op, void* self, void* from) {
            if (op == Op::Move) {
                std::memcpy(self, from, sizeof(Stored*));
            } else if (op == Op::Destroy) {
                Stored* p = nullptr;
                std::memcpy(&p, self, sizeof(p));
                delete p;
            }
            return true;
        };
    }
}

template <class Sig>
class SmallFunction;

// A typed, move-only function object with inline storage. Empty when default
// made or made from nullptr; calling an empty one is a programming error.
template <class R, class... A>
class SmallFunction<R(A...)> {
public:
    SmallFunction() noexcept = default;
    SmallFunction(std::nullptr_t) noexcept {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, SmallFunction> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
    SmallFunction(F&& f) {
        if constexpr (std::is_pointer_v<std::decay_t<F>> || std::is_member_pointer_v<std::decay_t<F>>) {
            if (f == nullptr) return;
        }
        fn_.template emplace<R(A...)>(std::forward<F>(f));
    }
    SmallFunction(SmallFunction&&) noexcept = default;
    SmallFunction& operator=(SmallFunction&&) noexcept = default;

    explicit operator bool() const noexcept { return static_cast<bool>(fn_); }
    R operator()(A... args) const { return fn_.template call<R(A...)>(std::forward<A>(args)...); }

    // Hands the callable over, signature erased; this one is left empty.
    ErasedCallable release() && { return std::move(fn_); }
    bool onHeap() const noexcept { return fn_.onHeap(); }

private:
    ErasedCallable fn_;
};

}  // namespace engine
