// What the tables tests share: the tables file two programs start from.
#pragma once

#include "engine/model/tables/tmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Saves at the engine name a tables file whose one user beside the administrator is the
// seller "JD" of Paris.
inline void SaveTablesOfOneSeller(const std::string& path) {
    TMEM setup;
    TMEMUSER u{};
    std::strcpy(u.identifier, "JD");
    std::strcpy(u.address.city, "Paris");
    setup.lists[kTmemUsers].AddItem(&u);
    ASSERT_EQ(setup.Save(path.c_str()), 1);
}
