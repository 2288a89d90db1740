#pragma once
#include <utility>
#include <vector>

#include "engine/core/Random.h"

namespace slots {

// Fisher-Yates on the game's one generator: for i from n down to 2, swap entry i with an entry j
// drawn from 1..i. Returns the same list.
template <class T>
std::vector<T>& shuffle(std::vector<T>& list, engine::Random& random) {
    for (size_t i = list.size(); i >= 2; --i) {
        const size_t j = static_cast<size_t>(random.uniformInt(1, static_cast<int64_t>(i)));
        std::swap(list[i - 1], list[j - 1]);
    }
    return list;
}

}  // namespace slots
