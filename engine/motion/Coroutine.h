// Coroutine.h: the C++20 coroutine names, from <coroutine> or, on older clang (Emscripten), <experimental/coroutine>.
#pragma once

#if __has_include(<coroutine>) && (defined(__cpp_impl_coroutine) || defined(__cpp_lib_coroutine) || !defined(__clang__))
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#elif __has_include(<experimental/coroutine>)
// Emscripten 3.1.6's clang knows coroutines only in their experimental form:
// the compiler looks the traits up in std::experimental, so they must come from there.
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#else
#error "this compiler offers neither <coroutine> nor <experimental/coroutine>"
#endif
