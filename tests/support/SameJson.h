#pragma once
// Whether two JSON values are the same down to their kinds: nlohmann's == takes 5 and 5u, or 1
// and 1.0, for equal; the reading rules tell them apart. Walks without recursion, so any depth.
#include <cmath>
#include <utility>
#include <vector>

#include "platform/Json.h"

namespace testsupport {

inline bool SameJson(const platform::Json& a, const platform::Json& b) {
    std::vector<std::pair<const platform::Json*, const platform::Json*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->type() != y->type() || x->size() != y->size()) return false;
        if (x->is_object()) {
            for (auto i = x->begin(), j = y->begin(); i != x->end(); ++i, ++j) {
                if (i.key() != j.key()) return false;
                pending.push_back({&i.value(), &j.value()});
            }
        } else if (x->is_array()) {
            for (std::size_t i = 0; i < x->size(); ++i) pending.push_back({&(*x)[i], &(*y)[i]});
        } else if (x->is_number_float()) {
            // Bit for bit: -0.0 is not 0.0 here.
            const double p = x->get<double>(), q = y->get<double>();
            if (std::signbit(p) != std::signbit(q) || !(p == q || (p != p && q != q))) return false;
        } else if (*x != *y) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport
