// KEYWORDCONTEXT: the estimate table a template is being expanded for, kept in the scene's
// run-time part (never meaningful in a saved file): the current heading and line, the
// supplier that filters the entries, and the entries themselves. Outside clients that expand
// a template once per estimate line set it; the keyword readers take their defaults from it.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"

#include <cstdint>

#pragma pack(push, 1)

struct ORVEX_API KEYWORDCONTEXT {
    int32_t heading;   // current heading index, -1 none: the Heading class's default
    int32_t spare;     // -1; set by orvex::SetKeywordContext kind 5, read by nothing
    int32_t line;      // current line in the entries, -1 none
    char supplier[32]; // supplier identifier filtering the entries; empty: every supplier
    LSRANKNB entries;  // estimate entries (16-byte RANKNB items, grow step 50)

    static constexpr int kEntryGrowStep = 50;

    // Heading, spare and line -1, the supplier copied (31 characters at most, empty for
    // none), the entry list made empty. Frees nothing: a context holding entries is destroyed
    // first.
    void Init(const char* supplierIdentifier);
    // Heading, spare and line -1, the supplier emptied, the entries freed.
    void Destroy();
};

#pragma pack(pop)

static_assert(sizeof(KEYWORDCONTEXT) == 64);
