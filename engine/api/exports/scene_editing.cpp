// The editing and selection exports: each enters its session, takes the undo step its edit
// needs and hands the work to the scene's editing services.
#include "engine/api/exports/scene_editing.h"

#include "engine/api/exports/export_guard.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/model/edit/selection_dimensions.h"
#include "engine/model/edit/auto_linear.h"
#include "engine/model/edit/collision.h"
#include "engine/model/edit/deleted_trims.h"
#include "engine/model/edit/hidden_drops.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_replace.h"
#include "engine/model/edit/object_scripts.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/room_runs.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/selection_lists.h"
#include "engine/model/edit/undo.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_ids.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "engine/model/estimate/object_coeff.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

using orvex::InSession;
using orvex::Prologue;

namespace {

// Places, replaces, moves, turns, selects and deletes objects in a session's scene, and zooms its
// views. Commands that need nothing but a session go through SCN_RunEditCommand to RunCommand; the
// others check their arguments, then share PlaceArticle or MoveSelection or call the editing
// services directly. The selected and active states stored on the scene's objects link the calls:
// one export sets them and a later one acts on them. Object ranks can shift during an edit, so new
// objects are tracked by id and their rank is looked up again.
constexpr uint32_t kNotSelectable = 0x45A6000; // hidden, deleted, absent...: never left selected
constexpr uint32_t kTableView = 0x80000;       // in the second option word
constexpr uint32_t kPutPool = 0x2;              // put as an object still to put
// Callers give angles in degrees while SelectionMove3D is handed radians: 90 becomes about 1.5708.
constexpr double kDegrees = std::numbers::pi / 180.0;

// The numbers are part of the interface, since SCN_RunEditCommand takes them from its caller: a
// new command goes just before kCommandCount, which is the upper bound of the range check. The
// four zooms must stay together and in this order, because RunCommand indexes a table with them.
enum Command {
    kUndo = 0,
    kDeleteSelection,
    kRemoveActive,
    kSelectAll,
    kInvertSelection,
    kCountSelection,
    kDimensionSelection,
    kOpenSelection,
    kCloseSelection,
    kHideSelection,
    kShowSelection,
    kZoomOut,
    kZoomRoom,
    kZoomAll,
    kZoomWindow,
    kCommandCount
};

// An int32 list that frees itself.
struct IDLIST : LSLONG {
    // The list fields are zeroed before Create so that it does not start from leftover stack
    // bytes.
    IDLIST() {
        std::memset(static_cast<LIST*>(this), 0, sizeof(LIST));
        Create(64, 4);
    }
    ~IDLIST() { Destroy(); }
    // Copying is forbidden because two copies would share one storage and both destructors would
    // release it.
    IDLIST(const IDLIST&) = delete;
    IDLIST& operator=(const IDLIST&) = delete;
};

// Comma-separated integers (blanks before each skipped) appended to ids, read in one pass: a
// reader that looks for the n-th number from the start each time would make a long list cost
// the square of its length. 0 when memory runs out.
int ReadIdList(const char* text, LIST* ids) {
    // Text that is empty or only spaces counts as an empty list and succeeds, rather than yielding
    // one id 0.
    while (*text == ' ')
        ++text;
    if (!*text) return 1;
    // For "12, 7" the first pass adds 12, finds the comma and steps past it; the second adds 7,
    // finds no more commas and returns 1. A trailing comma causes one more pass, which appends
    // whatever the empty rest reads as.
    for (const char* p = text;;) {
        const int32_t id = orvex::Atol32(p);
        if (!ids->AddItem(&id)) return 0;
        p = std::strchr(p, ',');
        if (!p) return 1;
        ++p;
    }
}

// The entries of objects added since the last build are made before an edit works on them:
// 0, or the error code of the rebuild (2011 interrupted, 2003 failed).
int RebuildWhenNeeded(SCENE* scene) {
    // Compares the last object's rank with the number of built entries. With 5 objects and 5
    // entries, 4 >= 5 is false and nothing is built; a sixth object makes it 5 >= 5 and the whole
    // scene is rebuilt. An empty scene gives -1 and is left alone.
    if (scene->GetObjectNb() - 1 >= scene->store2D.GetEntryNb())
        return orvex::BuildAllObjects(scene, 1, 0, 0);
    return 0;
}

// A session that lends a host's scene leaves the host's way of asking coefficients alone.
void StopAskingCoefficients(const IDATA* s) {
    if (!(s->flags & IDATA_BORROWED_SCENE)) orvex::AskCoeff_Activation(0);
}

bool CtrlDown() {
    // The high bit of the key state means "down", which makes the signed 16-bit result negative.
    return GetKeyState(VK_CONTROL) < 0;
}

int NormalHanding(int handing) {
    // Any value other than left or right is read as no handing, so an odd number from a caller
    // does not reach the catalogue lookup.
    return handing == HANDINGTYPE_LEFT || handing == HANDINGTYPE_RIGHT ? handing : HANDINGTYPE_NONE;
}

// The scene point of an image pixel in the current view.
POINT2D PixelToScene(const SCENE* scene, int width, int height, int x, int y) {
    // The axes are converted separately, the call for x being marked by a 1 where the call for y
    // has 0.
    return POINT2D{orvex::ConvertPixelCoord(scene, width, height, 0, 0, x, 1, 0),
                   orvex::ConvertPixelCoord(scene, width, height, 0, 0, y, 0, 0)};
}

// Shared by SE1011 and SE1012. Returns the new object's id, or -1 if the article cannot be made or
// put. On success the new article is left as the only selected object and the active one, which
// the percussion steps depend on.
int32_t PlaceArticle(IDATA* s, const char* catalogFile, const char* reference, int handing,
                     int width, int depth, int height, int x, int y, int altitude,
                     int altitudeType, double angleXY, int opened, int percussion, int pool) {
    SCENE* scene = s->scene;
    if (!scene || !catalogFile || !reference) return -1;
    RebuildWhenNeeded(scene); // a failed rebuild does not stop the placing
    OBJECT article;
    std::memset(&article, 0, sizeof article);
    // Resolving the reference comes before the undo step, so an unknown article returns without
    // replacing the user's last step.
    if (!scene->InitObjectFromReference(&article, catalogFile, reference, NormalHanding(handing),
                                        width, depth, height, x, y, altitude, altitudeType,
                                        angleXY, opened))
        return -1;
    StopAskingCoefficients(s);
    orvex::GetAction(scene, kActionPut);
    // The id is read before the put, because it is the handle by which the new object is found
    // afterwards; PutCatalogObject's own result is only tested for success.
    const int32_t id = orvex::NextObjectId(scene);
    if (orvex::PutCatalogObject(scene, &article, -1, -1, pool ? kPutPool : 0) <= 0) return -1;
    const int rank = scene->GetObjectRankFromId(id);
    // Clearing the whole selection first matters: the treatments below work on whatever is
    // selected and would otherwise also shift objects chosen earlier.
    scene->SelectAllObjects(kObjSelected, 0);
    if (rank >= 0) scene->SetObjectState(rank, kObjSelected, 1);
    orvex::SetActiveObject(scene, rank);
    if (percussion) {
        // In view mode 1, the elevation, the altitude is left as given; in the other modes it is
        // worked out automatically, before collisions are treated.
        if (scene->viewMode != 1) orvex::TreatSelAutomaticAltitude(scene, kObjSelected);
        // Holding Ctrl while placing changes the collision treatment, so the result depends on the
        // keyboard at the moment of the call.
        orvex::TreatSelCrash(scene, CtrlDown() ? 1 : 0);
        // Left whole inside a unit, the article would be priced and seen nowhere.
        const int placed = scene->GetObjectRankFromId(id);
        // The rank is looked up again by id because the collision treatment may have changed the
        // object list; a negative rank means that the article is no longer there.
        if (placed >= 0) orvex::PutHiddenDropWhereSeen(scene, placed);
    }
    return id;
}

// Shared by SSL004 and SSL005. Angles arrive in degrees, in the order XY, YZ, ZX.
int MoveSelection(SCENE* scene, POINT3D origin, const double originAngles[3], POINT3D end,
                  const double endAngles[3], double distance, int duplicate, int percussion) {
    // A failed rebuild only turns the answer into 0; the move below is still carried out.
    const int result = RebuildWhenNeeded(scene) ? 0 : 1;
    // With a distance, the end point gives just the direction: the vector from origin to end is
    // set to that distance and added back to the origin. A distance of 0 keeps the end point as
    // given.
    if (distance != 0.0) {
        POINT3D v{end.x - origin.x, end.y - origin.y, end.z - origin.z, 0};
        v.SetDistance(distance);
        end = POINT3D{origin.x + v.x, origin.y + v.y, origin.z + v.z, 0};
    }
    // The last argument is the reverse of percussion: asking for percussion passes 0, declining it
    // passes 1.
    orvex::SelectionMove3D(scene, &origin, originAngles[0] * kDegrees, originAngles[1] * kDegrees,
                           originAngles[2] * kDegrees, &end, endAngles[0] * kDegrees,
                           endAngles[1] * kDegrees, endAngles[2] * kDegrees, duplicate, 1,
                           percussion ? 0 : 1);
    return result;
}

// Catalogued linear articles still in the scene.
int CountLinearArticles(const SCENE* scene) {
    // SE1013 calls this before and after its work, to detect a removal. Deleted objects can remain
    // in the list with their state bit set, so they are skipped here instead of relying on the
    // object count.
    int n = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o->kind != OBJTYPE_PLANARTICLE && o->kind != OBJTYPE_LINEAR) continue;
        if ((o->state & kObjCatalogued) && !(o->state & kObjDeleted)) ++n;
    }
    return n;
}

// Runs one command on a scene that SCN_RunEditCommand has already checked and rebuilt. Commands
// that edit objects call GetAction before their first change, so that the step covers the whole
// edit; counting, selecting all and zooming take none here.
int RunCommand(SCENE* scene, int command, bool viewWrites) {
    switch (command) {
    case kUndo:
        return orvex::CancelAction(scene);
    case kDeleteSelection: {
        orvex::GetAction(scene, kActionDelete);
        // The trims laid along deleted units follow them in the same step, as they follow a
        // room's walls: none is left over where the units stood.
        const orvex::UnitPlaces gone = orvex::PlacesOfUnits(scene, kObjSelected);
        // A trim the designer deletes stays deleted when the trims are laid again.
        orvex::RememberDeletedTrims(scene, kObjSelected);
        // Both calls above read the selected objects, so they must come before this one. The trims
        // are laid again last, when the units are really gone and only the saved places tell where
        // they stood.
        orvex::DeleteSelection(scene, kObjSelected);
        orvex::RelayLinearKindsLeft(scene, gone);
        return 1;
    }
    case kRemoveActive: {
        orvex::GetAction(scene, kActionDelete);
        // Same order as for the selection, but on the active object alone. The answer is what
        // RemoveActiveObject returns, not a plain 1.
        const orvex::UnitPlaces gone = orvex::PlacesOfUnits(scene, kObjActive);
        orvex::RememberDeletedTrims(scene, kObjActive);
        const int32_t active = orvex::RemoveActiveObject(scene);
        orvex::RelayLinearKindsLeft(scene, gone);
        return active;
    }
    case kSelectAll: {
        // A rectangle over the full 32-bit range holds any coordinate, so rectangle selection
        // doubles as "select all".
        const RECT2D everywhere{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        scene->SelectObjectsInRect2D(kObjSelected, &everywhere, 1, scene->viewMode != 0, 0);
        // A wall the perspective leaves out of its picture, the eye standing behind it, still
        // stands in the room: everything taken, it goes with the rest.
        if (scene->viewMode == 2)
            for (int rank = 0; rank < scene->GetObjectNb(); ++rank) {
                const OBJECT* o = scene->UseObject(rank);
                // Only walls left out by the view mode are added. One that is also hidden, hidden
                // by its layer, excluded or not selectable stays out, so a later delete or move
                // does not reach it.
                if (o && o->kind == OBJTYPE_WALL && (o->state & kObjNotInViewMode) &&
                    !(o->state & (kObjHidden | kObjHiddenByLayer | kObjExcludedMask |
                                  kObjNotSelectable)))
                    scene->SetObjectState(rank, kObjSelected, 1);
            }
        return 1;
    }
    case kInvertSelection:
        orvex::GetAction(scene, kActionMove);
        scene->InvertSelection(kObjSelected);
        // Inverting also selects objects that cannot be picked, as they were unselected before;
        // this second pass takes the selected state off them again.
        scene->SelectSelection(kNotSelectable, kObjSelected, 0);
        return 1;
    case kCountSelection:
        return scene->GetSelectionNb(kObjSelected);
    case kDimensionSelection:
        orvex::GetAction(scene, kActionPut);
        orvex::CoteSelection(scene, kObjSelected);
        return 1;
    case kOpenSelection:
    case kCloseSelection:
        // Opening and closing share this code, but each records its own kind of step.
        orvex::GetAction(scene, command == kOpenSelection ? kActionOpen : kActionClose);
        orvex::OpenSelection(scene, kObjSelected, command == kOpenSelection ? 1 : 0);
        return 1;
    case kHideSelection:
    case kShowSelection:
        // Hidden for a view's sake only, the objects take no step: the designer's stays.
        if (!viewWrites)
            orvex::GetAction(scene, command == kHideSelection ? kActionHide : kActionShow);
        orvex::HideSelection(scene, kObjSelected, command == kHideSelection ? 1 : 0);
        return 1;
    case kZoomOut:
    case kZoomRoom:
    case kZoomAll:
    case kZoomWindow: {
        // Indexed by command minus kZoomOut: zoom out takes 8, the room 2, all objects 4 and the
        // window 16. Reordering the enum without this table would swap the zooms.
        static const uint32_t kMasks[] = {8, 2, 4, 16};
        // "Zoom all" takes in the dimensions the view is about to show, with a margin; so does
        // the room's zoom of a view that shows them, whose chains stand beyond the room.
        const bool dimensioned =
            (scene->viewMode == 0 && (scene->options1 & kSceneAutoDim2D)) ||
            (scene->viewMode == 1 && (scene->options1 & kSceneAutoDimEL));
        // Zoom all goes through SCN_ZoomOnView with mask 4. The room does so only when dimensions
        // are shown, with 2 and 4 combined; otherwise it takes SetZoom with mask 2, as zoom out
        // and window do with theirs.
        if (command == kZoomAll)
            SCN_ZoomOnView(scene, kMasks[command - kZoomOut]);
        else if (command == kZoomRoom && dimensioned)
            SCN_ZoomOnView(scene, 0x02 | 0x04);
        else
            orvex::SetZoom(scene, scene->viewMode, kMasks[command - kZoomOut]);
        // SetZoom and SCN_ZoomOnView are both followed by this, so the whole scene is marked for
        // redrawing whichever was used.
        SCENE_InvalidateAll(scene);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

int SCN_RunEditCommand(int32_t session, int command) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        if (!s->scene) return 0;
        // The rebuild comes before the range check, so its error code takes precedence over the 0
        // for an unknown command. No command runs on objects whose entries failed to build.
        if (const int error = RebuildWhenNeeded(s->scene)) return error;
        if (command < 0 || command >= kCommandCount) return 0;
        return RunCommand(s->scene, command, s->viewWrites);
    });
}

// The wrappers below only fix the command number; scene check, rebuild and failure values are
// those of the dispatcher.
int SE1000(int32_t session) { return SCN_RunEditCommand(session, kUndo); }
int SE1010(int32_t session) { return SCN_RunEditCommand(session, kDeleteSelection); }
int SE1023(int32_t session) { return SCN_RunEditCommand(session, kRemoveActive); }
int SE1015(int32_t session) { return SCN_RunEditCommand(session, kSelectAll); }
int SE1016(int32_t session) { return SCN_RunEditCommand(session, kInvertSelection); }
int SSL000(int32_t session) { return SCN_RunEditCommand(session, kCountSelection); }
int SSL007(int32_t session) { return SCN_RunEditCommand(session, kDimensionSelection); }
int SSL008(int32_t session) { return SCN_RunEditCommand(session, kOpenSelection); }
int SSL009(int32_t session) { return SCN_RunEditCommand(session, kCloseSelection); }
int SSL010(int32_t session) { return SCN_RunEditCommand(session, kHideSelection); }
int SSL011(int32_t session) { return SCN_RunEditCommand(session, kShowSelection); }
int SZ1003(int32_t session) { return SCN_RunEditCommand(session, kZoomOut); }
int SZ1004(int32_t session) { return SCN_RunEditCommand(session, kZoomRoom); }
int SZ1005(int32_t session) { return SCN_RunEditCommand(session, kZoomAll); }
int SZ1006(int32_t session) { return SCN_RunEditCommand(session, kZoomWindow); }

// Places an article where the user dropped it in an image of the view, then opens its wizard. In
// an elevation, the caller's angleXY is replaced by the view's own angle turned half round: a
// stored angle of 0 gives 180 degrees, and pi/2 gives 270.
int32_t SE1011(int32_t session, const char* catalogFile, const char* reference, int handing,
               int width, int depth, int height, int imageWidth, int imageHeight, int pixelX,
               int pixelY, int altitude, int altitudeType, double angleXY, int opened,
               int percussion, int pool) {
    return InSession(session, Prologue::Use, int32_t(-1), [&](IDATA* s) -> int32_t {
        SCENE* scene = s->scene;
        if (!scene) return -1;
        const POINT2D pixel = PixelToScene(scene, imageWidth, imageHeight, pixelX, pixelY);
        POINT3D point{};
        // A pixel alone lacks a third coordinate, which the altitude supplies. When no scene point
        // results, the call ends before anything in the scene has changed.
        if (!scene->Point3DFromPoint2D(&point, &pixel, altitude)) return -1;
        // Dropped on an elevation, the article faces whoever looks at it.
        if (scene->viewMode == 1) angleXY = scene->store3D.elevation.h * 180.0 / std::numbers::pi + 180.0;
        // The altitude passed on is point.z from the conversion, not the caller's parameter, so a
        // height read from the image is kept.
        const int32_t id = PlaceArticle(s, catalogFile, reference, handing, width, depth, height,
                                        point.x, point.y, point.z, altitudeType, angleXY, opened,
                                        percussion, pool);
        if (id != -1) {
            const int rank = scene->GetObjectRankFromId(id);
            // The wizard gets the calling thread's active window and runs while the engine mutex
            // is held: the same thread can enter an export again, but other threads wait until it
            // returns. Its result does not alter the id returned.
            if (rank >= 0) orvex::RunObjectWizard(scene, rank, GetActiveWindow(), 1);
        }
        return id;
    });
}

int32_t SE1012(int32_t session, const char* catalogFile, const char* reference, int handing,
               int width, int depth, int height, int x, int y, int altitude, int altitudeType,
               double angleXY, int opened, int percussion, int pool) {
    return InSession(session, Prologue::Use, int32_t(-1), [&](IDATA* s) -> int32_t {
        // Coordinates, altitude and angle are used as given, even in an elevation, and no wizard
        // opens, so this call suits placing without a user present.
        return PlaceArticle(s, catalogFile, reference, handing, width, depth, height, x, y,
                            altitude, altitudeType, angleXY, opened, percussion, pool);
    });
}

// Whether linear articles were laid or removed: a reference that the catalogue lacks, or that
// is no linear article, is answered 0 rather than passed off as done.
int SE1013(int32_t session, const char* catalogFile, const char* reference, const char* finishes,
           int place) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        SCENE* scene = s->scene;
        if (!scene) return 0;
        RebuildWhenNeeded(scene);
        // Finish values are 16-bit. The list is released by hand further down, so a return added
        // in between would have to destroy it too.
        LSSHORT values;
        std::memset(&values, 0, sizeof values);
        values.Create(16, 2);
        values.FromString(finishes ? finishes : "");
        StopAskingCoefficients(s);
        // Counted before the call because a removal does not show in the number of articles laid.
        const int before = CountLinearArticles(scene);
        const int laid = orvex::PlaceLinearObject(
            scene, catalogFile ? catalogFile : "", reference ? reference : "",
            static_cast<const int16_t*>(values.UseItems()), values.count,
            place ? 0 : orvex::kLinearRemoveOnly);
        values.Destroy();
        // Laying anything is success. Otherwise only a drop in the count is: from 12 articles to 9
        // answers 1, from 9 to 9 answers 0.
        if (laid > 0) return 1;
        return CountLinearArticles(scene) < before ? 1 : 0;
    });
}

int SE1014(int32_t session, const char* catalogFile, const char* reference, int handing,
           int width, int depth, int height, int opened) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        SCENE* scene = s->scene;
        if (!scene || !catalogFile || !reference) return 0;
        OBJECT article;
        std::memset(&article, 0, sizeof article);
        // The article is made at the origin with no turn, as this call takes no position, and is
        // then handed over to replace the selected objects.
        if (!scene->InitObjectFromReference(&article, catalogFile, reference, NormalHanding(handing),
                                            width, depth, height, 0, 0, 0, 0, 0.0, opened))
            return 0;
        // Taken only once the article exists, so a bad reference costs the user no undo step.
        orvex::GetAction(scene, kActionReplace);
        return orvex::ReplaceSelectionWithObject(scene, kObjSelected, &article);
    });
}

// Returns the number of objects selected, 0 when the rectangle caught none; -1 is kept for a
// missing scene or session.
int SE1017(int32_t session, int imageWidth, int imageHeight, int x1, int y1, int x2, int y2,
           int multiple) {
    return InSession(session, Prologue::Use, -1, [&](IDATA* s) {
        SCENE* scene = s->scene;
        if (!scene) return -1;
        const POINT2D a = PixelToScene(scene, imageWidth, imageHeight, x1, y1);
        const POINT2D b = PixelToScene(scene, imageWidth, imageHeight, x2, y2);
        // The two corners may come in any order, and the image's y may run against the scene's;
        // taking the smaller and larger values gives a proper rectangle. A drag from x 200 to x 50
        // becomes 50 to 200.
        const RECT2D rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                          std::max(a.y, b.y)};
        const int n = scene->SelectObjectsInRect2D(&rect, scene->viewMode != 0, multiple);
        // Only a single pick settles the active object: exactly one hit becomes active, and none
        // or several clear it with -1. A multiple selection leaves the active object as it was.
        if (!multiple)
            orvex::SetActiveObject(scene, n == 1 ? scene->GetSelectedObject(kObjSelected, 0) : -1);
        return n;
    });
}

// The sign of the action type tells whether the stored step can be undone (positive) or redone
// (negative). SE1001 and SE1002 test opposite signs, so at most one answers 1 for the same state,
// and neither does at 0.
int SE1001(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        return s->scene && orvex::GetActionType(s->scene) > 0 ? 1 : 0;
    });
}

int SE1002(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        return s->scene && orvex::GetActionType(s->scene) < 0 ? 1 : 0;
    });
}

int SE1003(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        return s->scene && (s->scene->options2 & kTableView) ? 1 : 0;
    });
}

int32_t SSL001(int32_t session, int rank) {
    return InSession(session, Prologue::Touch, int32_t(-1), [&](IDATA* s) -> int32_t {
        if (!s->scene || rank < 0) return -1;
        // The id list is built anew on each call and freed on every return path. For a long
        // selection, SSL002 delivers all ids from a single list.
        IDLIST ids;
        if (!s->scene->GetSelectionIdList(kObjSelected, &ids) || rank >= ids.count) return -1;
        int32_t id = -1;
        std::memcpy(&id, ids.UseItem(rank), 4);
        return id;
    });
}

int SSL002(int32_t session, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->scene || !out || size <= 0) return 0;
        IDLIST ids;
        if (!s->scene->GetSelectionIdList(kObjSelected, &ids)) return 0;
        // A 0 here means that the ids could not be written into the given size, not that the
        // selection is empty.
        return ids.ToString(out, size) ? 1 : 0;
    });
}

int SSL003(int32_t session, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->scene || !text) return 0;
        IDLIST ids;
        // The whole text is read before the selection is touched, so running out of memory leaves
        // the selection as it was.
        if (!ReadIdList(text, &ids)) return 0;
        SCENE_SelectObjectsFromIdList(s->scene, kObjSelected, &ids);
        return 1;
    });
}

// The answer of the move itself: 0 when the rebuild before it failed (the Part answers 1).
int SSL004(int32_t session, int imageWidth, int imageHeight, int originX, int originY,
           double originAngleXY, int endX, int endY, double endAngleXY, double distance,
           int duplicate, int percussion) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        SCENE* scene = s->scene;
        if (!scene) return 0;
        const POINT2D a = PixelToScene(scene, imageWidth, imageHeight, originX, originY);
        const POINT2D b = PixelToScene(scene, imageWidth, imageHeight, endX, endY);
        POINT3D origin{}, end{};
        // Both pixels are converted at altitude 0, and the move starts only if both give a scene
        // point.
        if (!scene->Point3DFromPoint2D(&origin, &a, 0) || !scene->Point3DFromPoint2D(&end, &b, 0))
            return 0;
        // An image drag carries just the XY angle; the other two are 0 at both ends, so the
        // objects are not tilted.
        const double originAngles[3] = {originAngleXY, 0, 0};
        const double endAngles[3] = {endAngleXY, 0, 0};
        return MoveSelection(scene, origin, originAngles, end, endAngles, distance, duplicate,
                             percussion);
    });
}

int SSL005(int32_t session, int originX, int originY, int originZ, double originAngleXY,
           double originAngleYZ, double originAngleZX, int endX, int endY, int endZ,
           double endAngleXY, double endAngleYZ, double endAngleZX, double distance,
           int duplicate, int percussion) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        if (!s->scene) return 0;
        const double originAngles[3] = {originAngleXY, originAngleYZ, originAngleZX};
        const double endAngles[3] = {endAngleXY, endAngleYZ, endAngleZX};
        // The scene points are used directly, so this call, unlike SSL004, can change heights and
        // tilt the selection. The fourth field of a point is set to 0, as in MoveSelection.
        return MoveSelection(s->scene, POINT3D{originX, originY, originZ, 0}, originAngles,
                             POINT3D{endX, endY, endZ, 0}, endAngles, distance, duplicate,
                             percussion);
    });
}

// Nothing selected: 0, and no undo step, which would take the place of the user's last one.
int SSL006(int32_t session, double angleXY, double angleYZ, double angleZX) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        SCENE* scene = s->scene;
        if (!scene) return 0;
        POINT3D pivot{};
        // The count is tested first, so the pivot is only asked of a selection that has objects.
        if (scene->GetSelectionNb(kObjSelected) == 0 ||
            !SCENE_GetSelectionPivot(scene, kObjSelected, &pivot))
            return 0;
        // Origin and end are the same pivot, so the selection turns in place: start angles of 0
        // and end angles equal to the turn, with no shift. The final zeros ask for no duplicate.
        orvex::SelectionMove3D(scene, &pivot, 0, 0, 0, &pivot, angleXY * kDegrees,
                               angleYZ * kDegrees, angleZX * kDegrees, 0, 0, 0);
        return 1;
    });
}
