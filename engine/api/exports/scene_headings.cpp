// The heading and supplier exports: each builds the estimate list it is asked about, answers
// from it and frees it.
#include "engine/api/exports/scene_headings.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/list.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"

#include <cstring>

using orvex::InSession;
using orvex::Prologue;

namespace {

enum class Kind { Objects, Parents, Supplier };

// What an entry gives: the list's length, its object's id, or its count of merged objects.
enum class Answer { Length, Id, Merged };

int FromList(SCENE* s, Kind kind, const char* supplier, int heading, int factorized, Answer answer,
             int entry, int failure) {
    LSRANKNB list;
    std::memset(static_cast<void*>(&list), 0, sizeof list);
    switch (kind) {
    case Kind::Objects:
        orvex::GetHeadingObjectList(s, heading, factorized, &list);
        break;
    case Kind::Parents:
        orvex::GetHeadingParentList(s, heading, factorized, &list);
        break;
    case Kind::Supplier:
        // Parent mode: constituents and hosted objects counted under their owner's heading,
        // objects not to be ordered left out.
        orvex::GetObjectList(s, supplier, heading, nullptr, nullptr, 0, &list,
                             uint16_t(kListParentMode | (factorized ? kListMerge : 0)));
        break;
    }
    int result = failure;
    if (answer == Answer::Length) {
        result = list.count;
    } else if (entry >= 0 && entry < list.count) {
        const auto* e = static_cast<const RANKNB*>(list.UseItem(entry));
        if (e)
            result =
                answer == Answer::Id ? int(s->GetObjectIdFromRank(e->ObjectRank())) : e->nbMerged;
    }
    if (list.itemSize) list.Destroy();
    return result;
}

int Heading(int32_t session, Kind kind, const char* supplier, int heading, int factorized,
            Answer answer, int entry) {
    const int failure = answer == Answer::Id ? -1 : 0;
    return InSession(session, Prologue::Use, failure, [&](IDATA* d) {
        if (!d->scene) return failure;
        if (kind == Kind::Supplier && !supplier) return failure;
        return FromList(d->scene, kind, supplier, heading, factorized, answer, entry, failure);
    });
}

} // namespace

int SH0000(int32_t session, int heading, int factorized) {
    return Heading(session, Kind::Objects, nullptr, heading, factorized, Answer::Length, 0);
}

int SH0001(int32_t session, int heading, int factorized, int entry) {
    return Heading(session, Kind::Objects, nullptr, heading, factorized, Answer::Id, entry);
}

int SH0002(int32_t session, int heading, int factorized, int entry) {
    return Heading(session, Kind::Objects, nullptr, heading, factorized, Answer::Merged, entry);
}

int SH1000(int32_t session, int heading, int factorized) {
    return Heading(session, Kind::Parents, nullptr, heading, factorized, Answer::Length, 0);
}

int SH1001(int32_t session, int heading, int factorized, int entry) {
    return Heading(session, Kind::Parents, nullptr, heading, factorized, Answer::Id, entry);
}

int SH1002(int32_t session, int heading, int factorized, int entry) {
    return Heading(session, Kind::Parents, nullptr, heading, factorized, Answer::Merged, entry);
}

int SSP000(int32_t session, const char* supplier, int heading, int factorized) {
    return Heading(session, Kind::Supplier, supplier, heading, factorized, Answer::Length, 0);
}

int SSP001(int32_t session, const char* supplier, int heading, int factorized, int entry) {
    return Heading(session, Kind::Supplier, supplier, heading, factorized, Answer::Id, entry);
}

int SH0003(int32_t session, int heading, int id, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !out || size <= 0) return 0;
        // An unknown heading leaves the buffer as it was; an unknown id writes an empty text.
        return orvex::GetHeadingDiscountText(d->scene, heading, id, out, size);
    });
}

int SH0004(int32_t session, int heading, int id, const char* value) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !value || id < 0) return 0;
        // The heading (the scene for -1) holds the discount, stored once as the scene file
        // stores it: the totals take it off every line of the heading when they add them up,
        // lines placed later included; no line's own price carries a copy of it.
        return orvex::SetHeadingDiscountText(d->scene, heading, unsigned(id), value);
    });
}
