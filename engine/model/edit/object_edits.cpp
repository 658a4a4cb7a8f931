// Object edits: the check of an object's catalogue item, and the edits of one placed object
// (duplicate, move, resize, parametric placement, attribute pasting, line within its heading,
// estimate and price flags). Each edit keeps the scene
// consistent around the object: its entries, its dependants, its wall, its cuts, its price.
//
// One object is handed to the selection operations with the work mark (state bit 0x4): the
// edit sets it on its object, runs the mask operation on mask 4, finds the object (or its
// copy) again as the last object carrying the mark, and clears the mark everywhere.
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_scripts.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/geometry/point2d.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Second flag word: out of the estimate, out of the price.
constexpr uint32_t kObj2OutOfEstimate = 0x0002;
constexpr uint32_t kObj2OutOfPrice = 0x0004;
// State bit of a plan article that grows on its free side.
constexpr uint32_t kObjGrowsOnFreeSide = 0x0200;
// Block flag: the object follows the best element of its block for its size.
constexpr uint16_t kObjBlockBestElement = 0x4000;
// Component flag: listed with its parent.
constexpr uint16_t kObjCompListedWithParent = 0x0010;
// Extra data slot of an object's script.
constexpr int kScriptSlot = 8;
// Block text holding the block's script.
constexpr int kBlockScriptText = 24;
// Update flags of a resized object: put on its host, host walls, layers, draw order, price,
// hosted dimensions.
constexpr uint32_t kResizeUpdate = 0x2A6;
// Work mark handed to the selection operations.
constexpr uint32_t kWork = kObjWorkMark;

// Criteria and attribute bits of the object likeness and attribute pasting.
constexpr int kLikeSameCatalog = 0x1;
constexpr int kLikeSameKind = 0x1000;
constexpr int kLikeSameStateBits = 0x80000;
constexpr int kLikeSameNameStemOrFamily = 0x800000;
constexpr int kLikeModelAsParent = 0x1000000;

bool IsFlatAnnotation(const OBJECT* o) {
    return (o->kind == OBJTYPE_TEXT || o->kind == OBJTYPE_LINEARDIMENSION ||
            o->kind == OBJTYPE_ARROW) &&
           o->size.y == 0;
}

void SetReversed(OBJECT* o, int reversed) {
    if (reversed)
        o->state |= kObjReversed;
    else
        o->state &= ~kObjReversed;
}

// The last object carrying the work mark, -1 when none.
int LastMarked(const SCENE* s) {
    const orvex::ObjectArray objects(s);
    for (int r = s->GetObjectNb() - 1; r >= 0; --r)
        if (objects[r]->state & kWork) return r;
    return -1;
}

bool SameVPoint(const VPOINT3D& a, const VPOINT3D& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

VPOINT3D EmptyVPoint() {
    VPOINT3D v;
    std::memset(&v, 0, sizeof v);
    v.Init();
    return v;
}

// The parametric size and position an object has when none was given: its own size as
// offsets, and its put position relative to the room centre with its altitude.
void DefaultPlacement(const SCENE* s, OBJECT* o, VPOINT3D* size, VPOINT3D* pos) {
    *size = EmptyVPoint();
    size->SetOffset(0, o->size.x);
    size->SetOffset(1, o->size.y);
    size->SetOffset(2, o->size.z);
    POINT3D put;
    o->GetPutPos(0, &put, nullptr);
    *pos = EmptyVPoint();
    pos->SetOffset(0, put.x + s->room.x / 2);
    pos->SetOffset(1, put.y + s->room.y / 2);
    pos->SetOffset(2, put.z);
}

std::string ListText(const LIST* l) {
    const char* p = static_cast<const char*>(l->UseItems());
    std::string t = p && l->count > 0 ? std::string(p, size_t(l->count)) : std::string();
    while (!t.empty() && t.back() == 0)
        t.pop_back();
    return t;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Catalogue item check

namespace orvex {

int CheckObjectCatalogItem(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 1;
    // The stored script, copied aside: the extra data may move while the object is checked.
    std::string script;
    const bool scripted = scene->HasObjectExtraData(rank, kScriptSlot) != 0;
    if (scripted) {
        int32_t n = 0;
        const char* p = static_cast<const char*>(scene->UseObjectExtraData(rank, kScriptSlot, &n));
        if (p && n > 0) script.assign(p, size_t(n));
        while (!script.empty() && script.back() == 0)
            script.pop_back();
    }
    int result = o->ResyncElementRanks();
    if (result == 0 && script.size() > 1) {
        // A script changed in the catalogue since the object took it is as good as gone.
        LSCHAR text;
        std::memset(&text, 0, sizeof text);
        text.Create(kLsCharStep, 1);
        o->GetBlockTextTranslated(&text, kBlockScriptText);
        if (::ListText(&text) != script) result = 2;
        text.Destroy();
    }
    if (result == 2 && scripted && ReapplyObjectScript(scene, rank)) result = 0;
    return result;
}

// ---------------------------------------------------------------------------------------
// Duplicating

int DuplicateObject(SCENE* scene, int rank, const POINT3D* pos, double angleZ, double,
                    double angleY, int reversed, int useGivenAltitude) {
    OBJECT* source = scene->UseObject(rank);
    if (!source || !pos) return -1;
    if (IsFlatAnnotation(source)) {
        // Copied as a record: a flat annotation has no dependants and always takes the given
        // altitude; it keeps its turn about Z and takes the new one about Y.
        OBJECT copy;
        std::memcpy(&copy, source, sizeof copy);
        copy.pos = *pos;
        copy.angleY = angleY;
        SetReversed(&copy, reversed);
        // One active object at most; the work mark belongs to the edit that set it.
        copy.state &= ~(kObjActive | kWork);
        const int r = AddObject(scene, &copy);
        if (r < 0) return -1;
        // Its texts, points and comments go with it.
        for (int key = 0; key < 256; ++key) {
            if (!scene->HasObjectExtraData(rank, key)) continue;
            int32_t n = 0;
            const char* p = static_cast<const char*>(scene->UseObjectExtraData(rank, key, &n));
            const std::string bytes = p && n > 0 ? std::string(p, size_t(n)) : std::string();
            if (!scene->SetObjectExtraData(r, key, bytes.data(), int(bytes.size()))) {
                scene->RemoveObject(r);
                return -1;
            }
        }
        if (orvex::UpdateObject(scene, r, 0) < 0) {
            scene->RemoveObject(r);
            return -1;
        }
        return r;
    }
    // Any other object is copied with what hangs on it, through its put frame.
    POINT3D from;
    double fromAngle = 0;
    source->GetPutPos(reversed, &from, &fromAngle);
    POINT3D to = *pos;
    if (!useGivenAltitude) to.z = source->pos.z;
    scene->SelectAllObjects(kWork, 0);
    source->state |= kWork;
    CopyAndTransformSelection(scene, kWork, &from, fromAngle, 0, 0, &to, angleZ, 0, 0);
    // The copy comes after the source in the list: the source's own mark is never taken.
    int copyRank = LastMarked(scene);
    if (copyRank == rank) copyRank = -1;
    if (copyRank < 0) {
        scene->SelectAllObjects(kWork, 0);
        return -1;
    }
    OBJECT* copy = scene->UseObject(copyRank);
    const bool wasReversed = (copy->state & kObjReversed) != 0;
    copy->pos.x = to.x;
    copy->pos.y = to.y;
    copy->pos.z = to.z;
    copy->angle = angleZ;
    SetReversed(copy, reversed);
    scene->SelectAllObjects(kWork, 0);
    if (IsOpening(copy) && copy->host >= 0) PlaceObjectOnHostWall(scene, copy, 0);
    // The paste drew the copy in the source's form: another form is drawn anew.
    if (((copy->state & kObjReversed) != 0) != wasReversed) orvex::UpdateObject(scene, copyRank, 0);
    return copyRank;
}

// ---------------------------------------------------------------------------------------
// Moving and turning

int MoveObject(SCENE* scene, int rank, uint8_t altitudeType, const POINT3D* pos, double angleZ,
               double angleX, double angleY, int reversed, int useGivenAltitude) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !pos) return 0;
    if (scene->viewMode == 1 && (o->kind == OBJTYPE_TEXT || o->kind == OBJTYPE_LINEARDIMENSION ||
                                 o->kind == OBJTYPE_ARROW)) {
        // An annotation of the elevation lies in the view's plane: only its place, its turn
        // in that plane and its side change.
        o->pos = *pos;
        o->angleY = angleY;
        SetReversed(o, reversed);
        return orvex::UpdateObject(scene, rank, 0) >= 0 ? 1 : 0;
    }
    const bool wasReversed = (o->state & kObjReversed) != 0;
    POINT3D source;
    double sourceZ = 0;
    o->GetPutPos(reversed, &source, &sourceZ);
    POINT3D target = *pos;
    if (!useGivenAltitude) target.z = o->pos.z;
    const int32_t given = target.z;
    // Switching between standing on and hanging under the altitude moves the body by its
    // height, so that what it carries follows it.
    if (altitudeType != o->altitudeType) {
        const int32_t height = o->ObjectToSceneUnit(o->size.z);
        target.z = altitudeType == ALTITUDETYPE_UNDER ? target.z - height : target.z + height;
    }
    // The object and what hangs on it, found from the object: one move costs what it moves,
    // whatever the size of the scene.
    const int32_t order = o->order;
    const int moved = orvex::TransformObjectAndDependants(
        scene, rank, &source, sourceZ, o->angleX, o->angleY, &target, angleZ, angleX, angleY);
    // Refused (an opening that finds no wall there): the object stays as it was.
    if (moved <= 0) return 0;
    int result = 1;
    target.z = given;
    int r = scene->GetObjectRankFromOrder(order);
    if (r < 0) r = rank;
    o = scene->UseObject(r);
    o->altitudeType = altitudeType;
    o->pos = target;
    o->angle = angleZ;
    o->angleX = angleX;
    o->angleY = angleY;
    SetReversed(o, reversed);
    if (IsOpening(o) && o->host >= 0) PlaceObjectOnHostWall(scene, o, 0);
    if (o->kind == OBJTYPE_PLANARTICLE && (o->state & kObjReversed)) o->ApplyReversal();
    if (o->kind == OBJTYPE_LINEARDIMENSION && o->host >= 0) {
        if (orvex::UpdateObject(scene, r, 0) < 0) result = 0;
    } else if (((o->state & kObjReversed) != 0) != wasReversed ||
               (reversed && o->kind == OBJTYPE_PLANARTICLE)) {
        // The move itself does not know the put form: a new form is drawn anew.
        if (orvex::UpdateObject(scene, r, 0) < 0) result = 0;
    }
    return result;
}

int MoveObjectToPos(SCENE* scene, int rank, const POINT3D* position) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || !position) return 0;
    return MoveObject(scene, rank, o->altitudeType, position, o->angle, o->angleX, o->angleY,
                      (o->state & kObjReversed) ? 1 : 0, 1);
}

int MoveObjectByDistance(SCENE* scene, int rank, double angle, int32_t distance) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    const POINT2D along{distance, 0};
    POINT2D shift;
    PT218(&along, 1, &shift, angle);
    POINT3D to = o->pos;
    to.x += shift.x;
    to.y += shift.y;
    return MoveObjectToPos(scene, rank, &to);
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Resizing

namespace {

// Which way a plan article put by hand (a worktop dropped on the units, not laid along their
// outline) grows when it is made `grow` scene units longer: 1 from its end 1 (its own x axis),
// -1 from its start, 0 neither. An end grows where nothing stands in the length it would take
// (a wall, a tall unit, another worktop) and where it does not leave the wall behind it: a
// piece against a wall at its end grows away from that wall, one at the open end of a wall
// grows along the wall rather than past its end.
int HandPutGrowthSide(const SCENE* s, int rank, OBJECT* o, int32_t grow) {
    const int32_t length = o->ObjectToSceneUnit(o->size.x);
    const int32_t depth = o->ObjectToSceneUnit(o->size.y);
    int32_t top = 0, bottom = 0;
    o->GetTopBottom(&top, &bottom);
    const int32_t inset = std::max<int32_t>(s->MMToSceneUnit(10), 1);
    const int32_t behind = std::max<int32_t>(s->MMToSceneUnit(20), 1);
    const int32_t step = std::max<int32_t>(s->MMToSceneUnit(50), 1);
    auto at = [&](int32_t x, int32_t y, int32_t z) {
        const POINT2D local{x, y};
        POINT2D scene{};
        o->LocalToScenePoints2D(&local, 1, &scene);
        return POINT3D{scene.x, scene.y, z, 0};
    };
    auto taken = [&](int32_t x, int32_t y, int32_t z) {
        const POINT3D p = at(x, y, z);
        return orvex::GetObjectAtPoint3D(s, &p, rank, -1) >= 0;
    };
    // A wall behind the piece's back at x.
    auto backed = [&](int32_t x) { return taken(x, -behind, top - inset); };
    auto fits = [&](int side) {
        const int32_t from = side > 0 ? length : -grow;
        const int32_t to = side > 0 ? length + grow : 0;
        const bool wallBehind = backed(side > 0 ? length - inset : inset);
        for (int32_t x = from + inset;; x = std::min<int32_t>(x + step, to - inset)) {
            if (taken(x, inset, top) || taken(x, depth - inset, top) ||
                taken(x, depth / 2, top))
                return false;
            if (wallBehind && !backed(x)) return false;
            if (x >= to - inset) break;
        }
        return true;
    };
    if (fits(1)) return 1;
    if (fits(-1)) return -1;
    return 0;
}

} // namespace

namespace orvex {

int SetObjectDim(SCENE* scene, int rank, const POINT3D* size) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !size) return 0;
    if (o->size.x == size->x && o->size.y == size->y && o->size.z == size->z) return 1;
    // A worktop put by hand and made longer grows where it has room, along its wall; where it
    // has none at either end, it keeps its length and the designer is told why.
    int handGrowth = 1;
    if (o->kind == OBJTYPE_PLANARTICLE && !(o->state & kObjAlongPath) && size->x > o->size.x) {
        const int32_t grow = o->ObjectToSceneUnit(size->x) - o->ObjectToSceneUnit(o->size.x);
        handGrowth = HandPutGrowthSide(scene, rank, o, grow);
        if (handGrowth == 0) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "Impossible d'allonger cet article de %ld mm : un mur, un meuble ou "
                          "la fin du mur l'en empêche à chacun de ses bouts.",
                          std::lround(double(size->x - o->size.x) * o->mmPerUnit));
            orvex::ShowMessageBox(text, "Dimensions", orvex::kMbOk | orvex::kMbIconWarning);
            return 0;
        }
    }
    const POINT3D old = o->size;
    o->size = *size;
    if (o->IsOutOfLimits()) {
        o->size = old;
        return 0;
    }
    // The drawing point depends on the size.
    o->drawPoint[0] = o->drawPoint[1] = 0;
    o->drawAngle = 0;
    if (o->kind == OBJTYPE_WALL) o->wallHeight = o->size.z;
    if (o->blockFlags & kObjBlockBestElement) {
        o->ResyncOnTheBestElement();
        UpdateObjectPrice(scene, o, 1);
    }
    int result = 1;
    if (o->kind == OBJTYPE_LINEAR && o->subKind == 1) {
        UpdateObjectEndCuts(scene, rank, 1);
    } else if (o->kind == OBJTYPE_PLANARTICLE) {
        const int32_t dW = o->ObjectToSceneUnit(o->size.x) - o->ObjectToSceneUnit(old.x);
        const int32_t dD = o->ObjectToSceneUnit(o->size.y) - o->ObjectToSceneUnit(old.y);
        bool moveRight = true, moveLeft = false;
        if (o->state & kObjGrowsOnFreeSide) {
            // The side that meets nothing is the one that grows. Probed in the old frame,
            // 10 units inside the depth, at the top of the article.
            const int32_t oldW = o->ObjectToSceneUnit(old.x);
            const int32_t oldD = o->ObjectToSceneUnit(old.y);
            OBJECT frame;
            std::memcpy(&frame, o, sizeof frame);
            frame.size = old;
            frame.drawPoint[0] = frame.drawPoint[1] = 0;
            frame.drawAngle = 0;
            const POINT2D local[4] = {
                {-dW, 10}, {-dW, oldD - 10}, {oldW + dW, 10}, {oldW + dW, oldD - 10}};
            POINT2D at[4];
            frame.LocalToScenePoints2D(local, 4, at);
            int32_t top = 0;
            frame.GetTopBottom(&top, nullptr);
            bool taken[4];
            for (int i = 0; i < 4; ++i) {
                const POINT3D p{at[i].x, at[i].y, top, 0};
                taken[i] = GetObjectAtPoint3D(scene, &p, rank, -1) >= 0;
            }
            const bool leftTaken = taken[0] || taken[1], rightTaken = taken[2] || taken[3];
            moveRight = !rightTaken;
            moveLeft = rightTaken && !leftTaken;
        }
        o = scene->UseObject(rank);
        if (handGrowth < 0 && dW > 0) {
            // Grown from its start: the piece moves back along its own axis by what it gained.
            const POINT2D back{-dW, 0};
            POINT2D shift{};
            PT218(&back, 1, &shift, o->angle);
            o->pos.x += shift.x;
            o->pos.y += shift.y;
        }
        if (moveRight) o->frontCut[1].x += dW;
        if (moveLeft) o->frontCut[0].x -= dW;
        o->frontCut[0].y += dD;
        o->frontCut[1].y += dD;
        if (!ApplyObjectCuts(scene, rank, 1)) result = 0;
        if (!SyncNeighbourCuts(scene, rank)) result = 0;
    } else if (orvex::UpdateObject(scene, rank, kResizeUpdate) < 0) {
        result = 0;
    }
    o = scene->UseObject(rank);
    if (o && (o->state & kObjHasConstituents)) UpdateObjectConstituents(scene, rank);
    return result;
}

// ---------------------------------------------------------------------------------------
// Parametric placement

int GetObjectParametricPlacement(SCENE* scene, int rank, VPOINT3D* size, VPOINT3D* pos) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    VPOINT3D defSize, defPos;
    DefaultPlacement(scene, o, &defSize, &defPos);
    const VPOINT3D empty = EmptyVPoint();
    if (size) *size = SameVPoint(o->vSize, empty) ? defSize : o->vSize;
    if (pos) *pos = SameVPoint(o->vPos, empty) ? defPos : o->vPos;
    return 1;
}

int SetObjectParametricPlacement(SCENE* scene, int rank, const VPOINT3D* size, const VPOINT3D* pos,
                                 POINT3D* newSize) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !size || !pos) return 0;
    if (newSize) *newSize = o->size;
    VPOINT3D defSize, defPos, curSize, curPos;
    DefaultPlacement(scene, o, &defSize, &defPos);
    GetObjectParametricPlacement(scene, rank, &curSize, &curPos);
    if (SameVPoint(*size, defSize) && SameVPoint(*pos, defPos)) {
        // What the object does anyway needs no formula.
        o->vSize = EmptyVPoint();
        o->vPos = EmptyVPoint();
        orvex::TallyObjectChangedAt(scene, rank);
        return 1;
    }
    const int32_t box[3] = {scene->room.x, scene->room.y, scene->room.z};
    int result = 1;
    // With a size of its own, a position given as the object stands is kept as well: an empty
    // one would put the object at the box's low corner, on the floor, when the box changes.
    const bool keepPos = !SameVPoint(*size, defSize) && SameVPoint(o->vPos, EmptyVPoint());
    if (!SameVPoint(*pos, curPos) || keepPos) {
        o->vPos = *pos;
        POINT3D at;
        o->EvalParametricPlacement(box, nullptr, &at);
        if (!MoveObject(scene, rank, o->altitudeType, &at, o->angle, o->angleX, o->angleY, 0, 1))
            result = 0;
        o = scene->UseObject(rank);
    }
    if (!SameVPoint(*size, curSize)) {
        o->vSize = *size;
        POINT3D s;
        o->EvalParametricPlacement(box, &s, nullptr);
        s.flags = o->size.flags;
        if (newSize) *newSize = s;
    }
    // Its formulas count among the room's box ties.
    orvex::TallyObjectChangedAt(scene, rank);
    return result;
}

// ---------------------------------------------------------------------------------------
// Pasting attributes

int PasteObjectAttrib(SCENE* scene, int rank, const OBJECT* source, int scope, uint32_t what,
                      uint32_t stateMask) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !source) return 0;
    const int base = (o->state & kObjCatalogued) ? (kLikeSameNameStemOrFamily | kLikeSameCatalog)
                                                 : kLikeSameKind;
    scene->SelectAllObjects(kWork, 0);
    // The model is copied aside: marking does not move it, but pasting may touch it.
    OBJECT model;
    std::memcpy(&model, o, sizeof model);
    switch (scope) {
    case 0:
        o->state |= kWork;
        if (o->state & kObjHasConstituents)
            scene->MarkObjectsLike(int(kWork), &model, kLikeModelAsParent, 0, 1);
        break;
    case 1: {
        // The object is among the selected ones for the time of the marking.
        const bool wasSelected = (o->state & kObjSelected) != 0;
        o->state |= kObjSelected;
        model.state |= kObjSelected;
        scene->MarkObjectsLike(int(kWork), &model, base | kLikeSameStateBits, int(kObjSelected), 1);
        if (!wasSelected) scene->UseObject(rank)->state &= ~kObjSelected;
        break;
    }
    case 2:
        scene->MarkObjectsLike(int(kWork), &model, base | int(what), int(stateMask), 1);
        break;
    case 3:
        scene->MarkObjectsLike(int(kWork), &model, base, 0, 1);
        break;
    default:
        return 0;
    }
    PasteAttributesToMask(scene, int(kWork), source, int(what), int(stateMask));
    return scene->SelectAllObjects(kWork, 0);
}

// ---------------------------------------------------------------------------------------
// Line within the heading

int SetObjectHeadingRank(SCENE* scene, int rank, int lineRank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    // A line listed with its parent, or a hosted object, goes where its parent or host goes.
    if ((o->compFlags & kObjCompListedWithParent) || o->host >= 0) return 0;
    const int old = o->line;
    const int heading = o->heading;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        if (i == rank) continue;
        OBJECT* other = scene->UseObject(i);
        if (other->heading != heading || other->line < 0) continue;
        const int l = other->line;
        if (old < 0) {
            // An object without a line yet comes in at the new line: the others make room.
            if (l >= lineRank) other->line = int16_t(l + 1);
        } else if (l > old && l <= lineRank) {
            other->line = int16_t(l - 1);
        } else if (l >= lineRank && l < old) {
            other->line = int16_t(l + 1);
        }
    }
    o->line = int16_t(lineRank);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Estimate and price flags

int SetObjectFlag64(SCENE* scene, int rank, int bits, int on) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !(o->blockFlags & kObjBlockPriced) || bits == 0) return 0;
    const uint32_t b = uint32_t(bits);
    const bool already = on ? (o->flags2 & b) == b : (o->flags2 & b) == 0;
    if (already) return 0;
    auto apply = [&](OBJECT* x) {
        if (on)
            x->flags2 |= b;
        else
            x->flags2 &= ~b;
    };
    apply(o);
    LSLONG parts;
    std::memset(&parts, 0, sizeof parts);
    parts.Create(kLsLongStep, int(sizeof(int32_t)));
    scene->GetObjectComponentList(rank, &parts, 1, 0, 0);
    for (int i = 0; i < parts.count; ++i) {
        int32_t r = -1;
        parts.GetItem(&r, i, 0);
        OBJECT* c = scene->UseObject(r);
        if (!c || c->IsTitleOrNotToDisplay() || !(c->blockFlags & kObjBlockPriced)) continue;
        apply(c);
    }
    parts.Destroy();
    return 1;
}

int SetObjectOutOfEstimate(SCENE* scene, int rank, int on) {
    const int changed = SetObjectFlag64(scene, rank, int(kObj2OutOfEstimate), on);
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    // An object out of the estimate may stop suiting its heading, and one back in may suit one.
    const int suits = FindObjectHeading(scene, rank);
    if ((o->heading == -1 && suits != -1) || (o->heading != -1 && suits == -1))
        SetObjectHeading(scene, rank, suits);
    return changed;
}

int SetObjectOutOfPrice(SCENE* scene, int rank, int on) {
    return SetObjectFlag64(scene, rank, int(kObj2OutOfPrice), on);
}

} // namespace orvex
