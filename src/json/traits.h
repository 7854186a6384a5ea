// traits.h: the container shapes that the JSON writers and readers tell apart.
#pragma once

#include <optional>
#include <type_traits>
#include <vector>

namespace morvane::json {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

}  // namespace morvane::json
