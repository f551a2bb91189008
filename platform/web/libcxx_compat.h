#pragma once

// Debian's emscripten ships libc++ 13, which lacks a few C++20 library
// functions the portable code uses. Included ahead of every source of the
// browser build (-include), so the code stays the same for every target.
#include <memory>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

template <class T>
    requires is_unbounded_array_v<T>
unique_ptr<T> make_unique_for_overwrite(size_t n) {
    return unique_ptr<T>(new remove_extent_t<T>[n]);
}

template <class T>
    requires(!is_array_v<T>)
unique_ptr<T> make_unique_for_overwrite() {
    return unique_ptr<T>(new T);
}

}  // namespace std
#endif
