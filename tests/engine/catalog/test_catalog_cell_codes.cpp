// Every cell type code, read and written on every list of a catalogue in each of its forms, gives
// what the cell operations gave when they were switches on raw codes: for each code a digest of
// every answer, text and catalogue state they produced is held below. When a code's digest
// differs, the log of what that code did is printed, so the change can be seen for itself.
#include "test_catalog_cells_support.h"

#include "engine/catalog/catalog_cells.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace celltest;

namespace {

// FNV-1a over bytes: stable across runs and hosts, enough to tell two logs apart.
struct Digest {
    uint64_t h = 0xcbf29ce484222325ull;
    void Add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void Add(const std::string& s) { Add(s.data(), s.size()); }
};

// The catalogue's content as bytes: every list's items and the cluster index of every list.
uint64_t ContentDigest(const CATALOG* c) {
    Digest d;
    // Items that are list headers hold memory handles, which differ from run to run: their
    // lists are taken in their own right.
    auto addList = [&](const LIST* l, bool headers = false) {
        if (!l) {
            d.Add("-", 1);
            return;
        }
        const int32_t head[2] = {l->count, l->itemSize};
        d.Add(head, sizeof head);
        for (int i = 0; i < l->count && !headers; ++i)
            if (const void* item = l->UseItem(i)) d.Add(item, size_t(l->itemSize));
    };
    auto visit = [&](int n) {
        addList(c->UseList(n), n == kCatListGeometrySets || n == kCatListDirectory);
        if (CATALOG::IsClusteredList(n))
            if (const VLIST* v = c->UseVList(n)) addList(&v->clusters);
    };
    for (int n = 0; n <= c->GetLastList(); ++n)
        visit(n);
    for (int k = 0; k < c->UseList(kCatListGeometrySets)->count; ++k)
        for (int j = 0; j < 5; ++j)
            visit(kGeometryListBase + 5 * k + j);
    return d.h;
}

// Every list of the catalogue: the fixed and extensible ones, then those of each geometry set.
std::vector<int> Lists(const CATALOG* c) {
    std::vector<int> out;
    for (int n = 0; n <= c->GetLastList(); ++n)
        out.push_back(n);
    for (int k = 0; k < c->UseList(kCatListGeometrySets)->count; ++k)
        for (int j = 0; j < 5; ++j)
            out.push_back(kGeometryListBase + 5 * k + j);
    return out;
}

// A field the code may be found in for the list: its own, or the parallel list's.
bool MayHaveField(int list, int type) {
    return CATALOG::FindField(list, type) ||
           (list == kCatListBlocks && CATALOG::FindField(kCatListBlockNames, type)) ||
           (list == kCatListTextures && CATALOG::FindField(kCatListRenderMaterials, type));
}

// What the stored values of a field are set to before it is read: nothing, small values and
// all bits, so that each branch of a form (none, first, second, -1 ...) is taken.
constexpr uint8_t kFills[] = {0x00, 0x01, 0x02, 0x0A, 0x80, 0xFF};

// Texts written into every cell: empty, flags, ranks, signs, decimals with both separators,
// values beyond 8 and 16 bits, letters, hex identifiers, the pen and brush forms and blanks.
const char* const kTexts[] = {"",
                              "0",
                              "1",
                              "2",
                              "3",
                              "-1",
                              "4",
                              "12,5",
                              "0.25",
                              "300",
                              "70000",
                              "-40000",
                              "abc",
                              "1,2,3,4",
                              "1,2,3",
                              "00100000",
                              "FFFFF",
                              " 5 ",
                              "255,-3,7,16777215",
                              "65535,255,-1",
                              "1.5",
                              "G",
                              "D"};

// The forms a catalogue is tried in: flat; unflat; hexadecimal front identifiers with margins
// on the purchase price; a unit of tenths of centimetres.
struct Form {
    const char* name;
    uint32_t catalogFlags;
    uint32_t extendedFlags;
    int unit;
};
constexpr Form kForms[] = {
    {"flat", 0, 0, 0},
    {"unflat", CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE, 0, 0},
    {"hex-margin", CATFLAG_MARGIN_PURCHASE, CATEXT_HEX_IDS, 0},
    {"unit", 0, 0, 1},
};

class CatalogCellCodes : public CellCatalogue {
  protected:
    // Two items in every list that takes a default item, in the first cluster of a clustered
    // one; the categories, blocks and elements chained as the catalogue needs them.
    void Furnish() {
        for (int k = 0; k < 2; ++k) {
            const int category = Category();
            const int block = Block(category);
            Element(block);
            Element(block);
        }
        c()->InsertDefaultItem(kCatListGeometrySets, 0, -1);
        for (int n : Lists(c())) {
            if (n == kCatListCategories || n == kCatListBlocks || n == kCatListElements) continue;
            for (int k = 0; k < 2; ++k)
                c()->InsertDefaultItem(n, 0, -1);
        }
    }

    // The log of one code over every list, in one form of the catalogue.
    void Run(int type, const Form& form, std::string* log) {
        cat_ = cattest::NewCatalogue();
        Furnish();
        c()->catalogFlags |= form.catalogFlags;
        c()->extendedFlags |= form.extendedFlags;
        if (form.unit) c()->SetMeasureUnit(form.unit);
        char line[512];
        auto note = [&](const char* kind, int list, const std::string& what, int ok,
                        const std::string& text) {
            std::snprintf(line, sizeof line, "%s %s list %d %s: %d \"%s\"\n", form.name, kind, list,
                          what.c_str(), ok, text.c_str());
            *log += line;
        };
        for (int list : Lists(c())) {
            const bool may = MayHaveField(list, type);
            const LIST* l = c()->UseList(list);
            const int count = l ? l->count : 0;
            // A rank beyond the list, and the first item's cell as it stands.
            note("read", list, "rank 99", Read(list, type, 99), text_);
            if (!may) {
                note("read", list, "item 0", Read(list, type, 0), text_);
                note("write", list, "item 0", c()->SetCellText(list, type, -1, 0, "1"), "");
                continue;
            }
            const CATFIELD* f = CATALOG::FindField(list, type);
            for (uint8_t fill : kFills) {
                if (count == 0) break;
                if (f && f->offset >= 0) {
                    auto* item = static_cast<uint8_t*>(c()->UseItem(list, 0));
                    const int width = f->width > 0 ? f->width : 2;
                    if (item && f->offset + width <= l->itemSize)
                        std::memset(item + f->offset, fill, size_t(width));
                }
                char what[32];
                std::snprintf(what, sizeof what, "fill %02X", fill);
                note("read", list, what, Read(list, type, 0), text_);
            }
            for (const char* text : kTexts) {
                for (int rank = 0; rank < 2; ++rank) {
                    const int ok = c()->SetCellText(list, type, -1, rank, text);
                    char digest[64];
                    std::snprintf(digest, sizeof digest, " %016" PRIx64, ContentDigest(c()));
                    const int back = Read(list, type, rank);
                    note("write", list,
                         std::string("\"") + text + "\" rank " + std::to_string(rank) + digest, ok,
                         std::to_string(back) + " " + text_);
                }
            }
        }
    }

    // The catalogue saved with a priced block and an element of a price and a reference: a
    // catalogue read on demand from that file, where every write is refused.
    cattest::CatalogPtr SavedForDemand(const std::string& folder, HFILE* h) {
        cat_ = cattest::NewCatalogue();
        Furnish();
        EXPECT_EQ(Set(kCatListBlocks, kCellPricing, 0, "1"), 1);
        EXPECT_EQ(Set(kCatListElements, kCellPrice, 0, "12,5"), 1);
        EXPECT_EQ(Set(kCatListElements, kCellReference, 0, "REF"), 1);
        const std::string path = cattest::Slash(folder) + "demand.cat";
        EXPECT_EQ(c()->Save(path.c_str()), 1);
        cattest::CatalogPtr d = cattest::Blank();
        *h = d->OpenOnDemand(path.c_str(), 1);
        EXPECT_GT(*h, 0);
        return d;
    }

    static void RunOnDemand(CATALOG* d, int type, std::string* log) {
        for (int list : Lists(d)) {
            for (int rank : {0, 1, 99}) {
                char text[512] = "junk";
                const int ok = d->GetCellText(list, type, -1, rank, text, sizeof text);
                *log += "demand read list " + std::to_string(list) + " rank " +
                        std::to_string(rank) + ": " + std::to_string(ok) + " \"" + text + "\"\n";
            }
            *log += "demand write list " + std::to_string(list) + ": " +
                    std::to_string(d->SetCellText(list, type, -1, 0, "1")) + "\n";
        }
    }

    int Read(int list, int type, int rank) {
        char text[512] = "junk";
        const int ok = c()->GetCellText(list, type, -1, rank, text, sizeof text);
        text_ = text;
        return ok;
    }

    std::string text_;
};

// The digests of every code's log, recorded from the switches on raw codes.
const std::map<int, uint64_t> kRecorded = {
    {-3, 0x18328794f95dd355ull},     {-2, 0x18328794f95dd355ull},
    {-1, 0x18328794f95dd355ull},     {0, 0x55caef4f62d322e4ull},
    {1, 0xf8e8f4898e8bb9d1ull},      {2, 0x92db6ea03fce3b73ull},
    {3, 0xadb20585e38e2687ull},      {4, 0x55ca13d8a3b67c97ull},
    {5, 0xacb94191ed54ced3ull},      {6, 0xe792d9307a801a1full},
    {7, 0xe3a6b48fbab439d7ull},      {8, 0x00dc2ee5f3420bf4ull},
    {9, 0xfb28f1ca97b6ea77ull},      {10, 0xbd7310b1f074d39bull},
    {11, 0xd9d069548932f8b9ull},     {12, 0x5061022f36db7045ull},
    {13, 0xd7bde3bc1e96b6f8ull},     {14, 0x915bed82677811dcull},
    {15, 0x86ce99b8788a4248ull},     {16, 0xea4bf5213f557961ull},
    {17, 0xb4c3445e759684cfull},     {18, 0x1c715a85a4cc6f3bull},
    {19, 0xf4f07601543338eeull},     {20, 0x00213154ce36c2a2ull},
    {21, 0x93ab14a302ead377ull},     {22, 0xbbe316aa8adf24fdull},
    {23, 0x0ea6d412ca1fd305ull},     {24, 0x8d050fee48164e35ull},
    {25, 0x7e33ca46e79ed2efull},     {26, 0x4fe51110dbf25616ull},
    {27, 0x56d7cefa9edbbd8aull},     {28, 0x9279f4da97106582ull},
    {29, 0xeda5fa16a3a5b90full},     {30, 0x3b4b32c960797d1full},
    {31, 0xae69ef239c08090dull},     {32, 0x3d7957b9b1ae2343ull},
    {33, 0xb142e23437c15137ull},     {34, 0x43a2dfb5f990ec3cull},
    {35, 0x98acd91cd58ca740ull},     {36, 0xf18d3d64ce24181bull},
    {37, 0xc5a758ea38271ce3ull},     {38, 0xd7268b97f17f9f17ull},
    {39, 0x95ca79fb389a44a7ull},     {40, 0x72727c453c86107full},
    {41, 0x752063842d56fd53ull},     {42, 0x678e445146b0f3c5ull},
    {43, 0x1688ff601ecd1d0dull},     {44, 0x3ce99694e090beadull},
    {45, 0xc514b5ba8ceca6cdull},     {46, 0x2f56b314f50c060dull},
    {47, 0x979ece86a10af809ull},     {48, 0x49508828c03bee79ull},
    {49, 0x1727dda67bd72bc3ull},     {50, 0x2a702da2c5edecddull},
    {51, 0x2a702da2c5edecddull},     {52, 0x2a702da2c5edecddull},
    {53, 0xb32a0240cf6c384bull},     {54, 0x579dd3650e89ca3bull},
    {55, 0x86c77516c5af38dbull},     {56, 0x75cee3103fe582c7ull},
    {57, 0x1e939a85e09659dbull},     {58, 0xa0ea4bbb09e0d113ull},
    {59, 0x18328794f95dd355ull},     {60, 0x18328794f95dd355ull},
    {61, 0x51b4ca24f969802bull},     {62, 0xd08f1411c6f964fbull},
    {63, 0x77a13b1df6f9a303ull},     {64, 0x15a9cac4280947ceull},
    {65, 0x8e9b9ce761ddff2dull},     {66, 0xebcf8bd9b1de5799ull},
    {67, 0x18328794f95dd355ull},     {68, 0x18328794f95dd355ull},
    {69, 0x18328794f95dd355ull},     {70, 0x625c08164ef931fdull},
    {71, 0xaf3a8be942518993ull},     {72, 0x9876828b8c19e8f5ull},
    {73, 0xa2dab8e5217dc499ull},     {74, 0x9fae4227df3f2703ull},
    {75, 0x559da2d22a932c5full},     {76, 0x060ad7964a8289f5ull},
    {77, 0x5ff5b673256e3431ull},     {78, 0xd349451fef07dde5ull},
    {79, 0xd6e43df81e24b3a3ull},     {80, 0x3d84c84adfa538c3ull},
    {81, 0x9fd1d92046dc89d1ull},     {82, 0xeff6dc5bd0450133ull},
    {83, 0xb54949bb855838e3ull},     {84, 0xb870944955109583ull},
    {85, 0x864dabeb8e29e2d3ull},     {86, 0x5715a97303f591c3ull},
    {87, 0x11b9772dfa6358a3ull},     {88, 0x522b91fc9ccbc7b5ull},
    {89, 0xd4ffa0d786a84967ull},     {90, 0x9832a20728cb96e1ull},
    {91, 0xb69d60498c4703cdull},     {92, 0x417d44f828ad93f5ull},
    {93, 0x6be26c63c5f92339ull},     {94, 0xa048463a6736e679ull},
    {95, 0x772935f4b02cb435ull},     {96, 0x864adb7ca587c5d1ull},
    {97, 0x11b9772dfa6358a3ull},     {98, 0x11b9772dfa6358a3ull},
    {99, 0x628ec85a37655185ull},     {100, 0x49a38175eb8f1ae7ull},
    {101, 0x7059d9ba1b0efec3ull},    {102, 0xe8340762b4562ae3ull},
    {103, 0x231eb73efed10ddbull},    {104, 0x6c067c96845d8599ull},
    {105, 0xe77705cf3266f17full},    {106, 0x2bc28b0e52e73cedull},
    {107, 0x2ec24d1578b0571dull},    {108, 0x1ff3c17afaae3015ull},
    {109, 0xfb24174a54f535c1ull},    {110, 0x1ff3c17afaae3015ull},
    {111, 0x97e9532df94a6a5eull},    {112, 0xb1c1cf1fbc4d382bull},
    {113, 0x59149bf613deeabbull},    {114, 0x89218501d271b94eull},
    {115, 0x2e5ffe3e285f131aull},    {116, 0x3049f8569f4acf53ull},
    {117, 0xcac2ee1e18eefad7ull},    {118, 0x8f0c8e177e199867ull},
    {119, 0xc113f5b69011084bull},    {120, 0x9262b183cd824aeeull},
    {121, 0x15dba431afdb04d4ull},    {122, 0x94c6f1df4c40c5fdull},
    {123, 0x86353b29a61fe81dull},    {124, 0x1c660dfa80a03da5ull},
    {125, 0x8ad8955f89fa8bb9ull},    {126, 0x3b6b2c0a27259e89ull},
    {127, 0x77fafc984708583dull},    {128, 0xa376333c083edce9ull},
    {129, 0x5e2b97f5e25adb33ull},    {130, 0x1fed0404e856dbb7ull},
    {131, 0x46bc455da025cecfull},    {132, 0x09d23a839deb4b2bull},
    {133, 0xba333952a56d559dull},    {134, 0x5cd0695d63bd73fdull},
    {135, 0x6a702276490060f9ull},    {136, 0xe3c52c3349952afbull},
    {137, 0xbf951cf3b2465d49ull},    {138, 0x75537303c8d8c45dull},
    {139, 0x507fbd4986e5e6b3ull},    {140, 0x5b4065ca5227fb55ull},
    {141, 0xaf8f45dba227df99ull},    {142, 0x8a86937f820dce15ull},
    {143, 0x18328794f95dd355ull},    {144, 0x8d4fdd361eb9518full},
    {145, 0x34ff84c398118177ull},    {146, 0x994f6875b7b95bbaull},
    {147, 0x18328794f95dd355ull},    {148, 0x18328794f95dd355ull},
    {149, 0x18328794f95dd355ull},    {150, 0x18328794f95dd355ull},
    {151, 0x18328794f95dd355ull},    {152, 0x18328794f95dd355ull},
    {153, 0x18328794f95dd355ull},    {154, 0x18328794f95dd355ull},
    {155, 0x18328794f95dd355ull},    {156, 0x18328794f95dd355ull},
    {157, 0x18328794f95dd355ull},    {158, 0x18328794f95dd355ull},
    {159, 0x18328794f95dd355ull},    {160, 0x18328794f95dd355ull},
    {161, 0x18328794f95dd355ull},    {162, 0x18328794f95dd355ull},
    {163, 0x18328794f95dd355ull},    {164, 0x18328794f95dd355ull},
    {165, 0x18328794f95dd355ull},    {166, 0x18328794f95dd355ull},
    {167, 0x18328794f95dd355ull},    {168, 0x18328794f95dd355ull},
    {169, 0x18328794f95dd355ull},    {170, 0x18328794f95dd355ull},
    {171, 0x18328794f95dd355ull},    {172, 0x18328794f95dd355ull},
    {173, 0x18328794f95dd355ull},    {174, 0x18328794f95dd355ull},
    {175, 0x18328794f95dd355ull},    {176, 0x18328794f95dd355ull},
    {177, 0x18328794f95dd355ull},    {178, 0x18328794f95dd355ull},
    {179, 0x18328794f95dd355ull},    {180, 0x18328794f95dd355ull},
    {181, 0x18328794f95dd355ull},    {182, 0x18328794f95dd355ull},
    {183, 0x18328794f95dd355ull},    {184, 0x18328794f95dd355ull},
    {185, 0x18328794f95dd355ull},    {186, 0x18328794f95dd355ull},
    {187, 0x18328794f95dd355ull},    {188, 0x18328794f95dd355ull},
    {189, 0x18328794f95dd355ull},    {190, 0x18328794f95dd355ull},
    {191, 0x18328794f95dd355ull},    {192, 0x18328794f95dd355ull},
    {193, 0x18328794f95dd355ull},    {194, 0x18328794f95dd355ull},
    {195, 0x18328794f95dd355ull},    {196, 0x18328794f95dd355ull},
    {197, 0x18328794f95dd355ull},    {198, 0x18328794f95dd355ull},
    {199, 0x18328794f95dd355ull},    {200, 0x033c61ace1f8ba55ull},
    {201, 0x18328794f95dd355ull},    {202, 0x18328794f95dd355ull},
    {203, 0x18328794f95dd355ull},    {204, 0x18328794f95dd355ull},
    {205, 0x18328794f95dd355ull},    {206, 0x18328794f95dd355ull},
    {207, 0x18328794f95dd355ull},    {208, 0x18328794f95dd355ull},
    {209, 0x18328794f95dd355ull},    {210, 0x18328794f95dd355ull},
    {211, 0x18328794f95dd355ull},    {212, 0x18328794f95dd355ull},
    {213, 0x18328794f95dd355ull},    {214, 0x18328794f95dd355ull},
    {215, 0x18328794f95dd355ull},    {216, 0x18328794f95dd355ull},
    {217, 0x18328794f95dd355ull},    {218, 0x18328794f95dd355ull},
    {219, 0x18328794f95dd355ull},    {220, 0x18328794f95dd355ull},
    {221, 0x18328794f95dd355ull},    {222, 0x18328794f95dd355ull},
    {223, 0x18328794f95dd355ull},    {224, 0x18328794f95dd355ull},
    {225, 0x18328794f95dd355ull},    {226, 0x18328794f95dd355ull},
    {227, 0x18328794f95dd355ull},    {228, 0x18328794f95dd355ull},
    {229, 0x18328794f95dd355ull},    {230, 0x18328794f95dd355ull},
    {231, 0x18328794f95dd355ull},    {232, 0x18328794f95dd355ull},
    {233, 0x18328794f95dd355ull},    {234, 0x18328794f95dd355ull},
    {235, 0x18328794f95dd355ull},    {236, 0x18328794f95dd355ull},
    {237, 0x18328794f95dd355ull},    {238, 0x18328794f95dd355ull},
    {239, 0x18328794f95dd355ull},    {240, 0x18328794f95dd355ull},
    {241, 0x18328794f95dd355ull},    {242, 0x18328794f95dd355ull},
    {243, 0x18328794f95dd355ull},    {244, 0x18328794f95dd355ull},
    {245, 0x18328794f95dd355ull},    {246, 0x18328794f95dd355ull},
    {247, 0x18328794f95dd355ull},    {248, 0x18328794f95dd355ull},
    {249, 0x18328794f95dd355ull},    {250, 0x18328794f95dd355ull},
    {251, 0x18328794f95dd355ull},    {252, 0x18328794f95dd355ull},
    {253, 0x18328794f95dd355ull},    {254, 0x18328794f95dd355ull},
    {255, 0x18328794f95dd355ull},    {256, 0x18328794f95dd355ull},
    {257, 0x18328794f95dd355ull},    {258, 0x18328794f95dd355ull},
    {259, 0x18328794f95dd355ull},    {260, 0x18328794f95dd355ull},
    {1000, 0x18328794f95dd355ull},   {32767, 0x18328794f95dd355ull},
    {32768, 0x18328794f95dd355ull},  {65535, 0x18328794f95dd355ull},
    {-32768, 0x18328794f95dd355ull}, {1048576, 0x18328794f95dd355ull},
};

// Codes out of every table: below zero, between the last code and the entity number, above
// it, at the limits of an int16 and beyond.
std::vector<int> Codes() {
    std::vector<int> codes;
    for (int t = -3; t <= 260; ++t)
        codes.push_back(t);
    for (int t : {1000, 32767, 32768, 65535, -32768, 1 << 20})
        codes.push_back(t);
    return codes;
}

TEST_F(CatalogCellCodes, EveryCodeReadsAndWritesAsTheSwitchesDid) {
    const std::string folder = testsupport::MakeTestFolder("cell-codes");
    HFILE h = 0;
    cattest::CatalogPtr demand = SavedForDemand(folder, &h);
    ASSERT_GT(h, 0);
    std::string missing;
    for (int type : Codes()) {
        std::string log;
        for (const Form& form : kForms)
            Run(type, form, &log);
        RunOnDemand(demand.get(), type, &log);
        Digest d;
        d.Add(log);
        const auto want = kRecorded.find(type);
        char row[64];
        std::snprintf(row, sizeof row, "    {%d, 0x%016" PRIx64 "ull},\n", type, d.h);
        if (want == kRecorded.end()) {
            missing += row;
            continue;
        }
        EXPECT_EQ(d.h, want->second) << "code " << type << " now gives\n"
                                     << log << "its row now:\n"
                                     << row;
    }
    EXPECT_TRUE(missing.empty()) << "codes with no recorded digest:\n" << missing;
    demand->CloseOnDemand(&h);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace
