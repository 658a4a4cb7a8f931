// Helpers of the catalogue tests: a fresh catalogue record on the heap, files in the test's
// own folder, and the spool pointed at that folder.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/catalog/catalog_records.h"
#include "tests/support/catalog_record.h"
#include "tests/support/demo_data.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace cattest {

using testsupport::CatalogPtr;

// A zeroed record; Destroy is safe on it whatever happens to it.
inline CatalogPtr Blank() {
    return testsupport::NewCatalogRecord();
}

inline CatalogPtr NewCatalogue() {
    CatalogPtr c = Blank();
    c->Create();
    return c;
}

// The host folder's engine form: the platform layer takes '/' paths as they are.
inline std::string Slash(const std::string& folder) {
    return folder.back() == '/' ? folder : folder + "/";
}

// Points the spool at a folder through an INI file there.
inline void UseCatalogueFolder(const std::string& folder) {
    std::string ini = Slash(folder) + "engine.ini";
    testsupport::WriteHostFile(ini, "[Catalogs]\nDir=" + folder + "\n");
    D2012(ini.c_str());
}

// The spool from scratch.
inline void ResetSpool() {
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
}

// Unaligned reads and writes of record fields.
// A new texture of the catalogue drawn in one colour (pen and solid brush); its rank.
inline int16_t AddColourMaterial(CATALOG* c, uint32_t colour) {
    MATERIAL m;
    m.Init();
    CLR0(&m.pen, 0, 1, colour, &m.brush, 0, colour, 0);
    EXPECT_EQ(c->UseList(kCatListTextures)->AddItem(&m), 1);
    return int16_t(c->UseList(kCatListTextures)->count - 1);
}

inline int16_t Get16(const void* p, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 2);
    return v;
}
inline void Put16(void* p, int at, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}
inline int32_t Get32(const void* p, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 4);
    return v;
}
inline void Put32(void* p, int at, int32_t v) {
    std::memcpy(static_cast<char*>(p) + at, &v, 4);
}

// Calls `visit` with every list of a catalogue: lists 0 to the last extensible one, then the
// five lists of each geometry set.
template <class Visit>
void ForEachList(const CATALOG* c, Visit visit) {
    for (int n = 0; n <= c->GetLastList(); ++n)
        visit(c->UseList(n));
    for (int k = 0; k < c->UseList(kCatListGeometrySets)->count; ++k)
        for (int j = 0; j < 5; ++j)
            visit(c->UseList(kGeometryListBase + 5 * k + j));
}

// A test with a fresh catalogue of its own.
// A private copy of the demo installation, whose catalogues a test reads whole.
class DemoCatalogueTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(copy_.Ok()) << testsupport::DemoDataFolder(); }
    CatalogPtr Whole(const std::string& path) {
        CatalogPtr c = Blank();
        EXPECT_EQ(D2003(c.get(), path.c_str()), 1) << path;
        return c;
    }
    testsupport::DemoCopy copy_;
};

class CatalogueTest : public ::testing::Test {
  protected:
    CATALOG* c() { return cat_.get(); }

    CatalogPtr cat_;
};

inline int32_t Int32At(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// A text of an item (list, rank, text type) as stored; empty when it has none.
inline std::string ItemText(const CATALOG* c, int list, int rank, int type) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    std::string s;
    if (c->GetItemText(&text, list, rank, type, 0) && text.count > 0)
        s.assign(static_cast<const char*>(text.UseItem(0)),
                 strnlen(static_cast<const char*>(text.UseItem(0)), size_t(text.count)));
    text.Destroy();
    return s;
}

} // namespace cattest
