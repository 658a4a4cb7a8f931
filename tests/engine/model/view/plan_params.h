// Catalogue 2D primitives for the view tests, laid out from their decoded parameters.
#pragma once

#include "engine/base/list.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <vector>

namespace plan2d {

// The decoded parameters of a kind, all defaults.
inline PRIM2DPARAMS Blank(int kind) {
    LIST none;
    none.Create(4, 16);
    PRIM2DPARAMS q;
    q.Build(kind, &none);
    none.Destroy();
    return q;
}

// The slots of a kind laid out from its decoded parameters.
inline std::vector<VPOINT2D> Slots(int kind, const PRIM2DPARAMS& q) {
    LIST out;
    out.Create(8, 16);
    EXPECT_EQ(q.ToList(kind, &out), 1);
    const auto* v = static_cast<const VPOINT2D*>(out.UseItems());
    std::vector<VPOINT2D> r(v, v + out.count);
    out.Destroy();
    return r;
}

} // namespace plan2d
