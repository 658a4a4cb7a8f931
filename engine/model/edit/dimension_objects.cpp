// Dimension objects laid along points (one per segment, one angular or radius dimension per
// vertex, or one through all the points) and pictures pasted as metafiles, centred on the plan
// view and holding their own copy of the picture.
#include "engine/base/list.h"
#include "engine/draw/metafile.h"
#include "engine/model/edit/dimension_objects.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kAutomaticDimension = 0x200;
constexpr uint8_t kAutomaticDimensionLayer = 5;
constexpr unsigned kModePerSegment = 0;
constexpr unsigned kModeAngular = 11;
constexpr unsigned kModeRadius = 12;
// An enhanced metafile's header frame is in hundredths of a millimetre.
constexpr double kEnhFrameUnitsPerMM = 100;

OBJECT BlankRecord() {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.vSize.Init();
    o.vPos.Init();
    return o;
}

// The order of the host at a rank, or -1 for none; false for a rank that names no object.
bool HostOrder(const SCENE* scene, int32_t hostRank, int32_t* order, const OBJECT** host) {
    *order = -1;
    *host = nullptr;
    if (hostRank == -1) return true;
    const OBJECT* h = scene->UseObject(hostRank);
    if (!h) return false;
    *order = h->order;
    *host = h;
    return true;
}

// Puts the picture's position so that it is centred on the plan zoom centre (halves truncated
// toward zero).
void CentreOnPlanView(const SCENE* scene, OBJECT* o) {
    o->pos.x = scene->zoomCentre[0][0] - o->size.x / 2;
    o->pos.y = scene->zoomCentre[0][1] - o->size.y / 2;
}

int32_t ClampedDifference(int32_t a, int32_t b) {
    const int64_t d = int64_t(a) - int64_t(b);
    if (d > INT32_MAX) return INT32_MAX;
    if (d < INT32_MIN) return INT32_MIN;
    return int32_t(d);
}

} // namespace

namespace orvex {

int PutCotesOnPoints(SCENE* scene, unsigned mode, double value, int32_t hostRank, int index,
                     unsigned short drawFlags, const int* automatic, const POINT3D* points,
                     int count) {
    if (!points || count < 2) return 0;
    int32_t hostOrder = -1;
    const OBJECT* host = nullptr;
    if (!HostOrder(scene, hostRank, &hostOrder, &host)) return 0;

    if (mode == kModeAngular || mode == kModeRadius) {
        if (count < 3) return 0;
        const int looped = POINT3D::Tab_IsLooped(points, count);
        const int vertices = looped ? count - 1 : count - 2;
        int added = 0;
        for (int i = 0; i < vertices; ++i) {
            // The last vertex of a closed list turns back onto the first edge.
            const POINT3D three[3] = {points[i], points[i + 1],
                                      i + 2 < count ? points[i + 2] : points[1]};
            if (PutAngularOrRadiusCote(scene, three, hostRank, 0, mode == kModeAngular ? 1 : 0,
                                       automatic ? 1 : 0) < 0)
                break;
            ++added;
        }
        return added;
    }

    OBJECT record = BlankRecord();
    InitSystemObject(scene, &record, OBJTYPE_LINEARDIMENSION);
    record.subKind = uint8_t(mode);
    if (automatic) {
        record.state |= kAutomaticDimension;
        record.layer = kAutomaticDimensionLayer;
    }
    record.value = value;
    record.userRef[1] = char(uint8_t(index));
    record.host = hostOrder;
    record.state &= ~kObjReversed;
    // In plan, a dimension on an object other than a wall reads from the other side.
    if (scene->viewMode == 0 && host && host->kind != OBJTYPE_WALL) record.state |= kObjReversed;
    record.putFlags = uint16_t(record.putFlags | drawFlags);
    scene->SetObjectScaledValue(&record, scene->coteTextSize);
    const double* normal = scene->GetNormalOfViewMode();
    // The dimension keeps the direction of the view, not the depth of its frame.
    POINT3DD direction{};
    if (normal) {
        direction = POINT3DD{normal[0], normal[1], normal[2]};
        direction.Normalize();
    }
    if (normal) record.SetNormalVector(&direction);

    if (mode == kModePerSegment) {
        int added = 0;
        for (int i = 0; i + 1 < count; ++i) {
            OBJECT o = record;
            // Laying the record on its points sets the reversed bit from the mirror flag:
            // handing it the record's own bit keeps the side chosen above.
            SetObjectFromTwoPoints(scene, &o, &points[i], &points[i + 1],
                                   (record.state & kObjReversed) ? 1 : 0);
            if (AddObject(scene, &o) < 0) break;
            ++added;
        }
        return added;
    }

    OBJECT o = record;
    o.OrientOnPathSegment(mode, points, count, normal ? &direction : nullptr);
    return AddObjectOnNewPath(scene, &o, points, count) < 0 ? 0 : 1;
}

int PutCotesOnPathes(SCENE* scene, int mode, double value, int32_t hostRank, int index,
                     unsigned short drawFlags, int automatic) {
    const int paths = scene->NbPath();
    const int mark = 1;
    int added = 0;
    for (int p = 0; p < paths && p < scene->NbPath(); ++p) {
        if (scene->IsPathInAnother(p)) continue;
        if (scene->viewMode == 0 && !scene->IsPathLevel(p)) continue;
        // A copy: the dimensions add paths of their own while they are made.
        LIST vertices;
        vertices.Create(16, int(sizeof(POINT3D)));
        if (scene->GetPathVertices(p, &vertices) && vertices.count >= 2) {
            std::vector<POINT3D> copy(size_t(vertices.count));
            for (int i = 0; i < vertices.count; ++i)
                vertices.GetItem(&copy[size_t(i)], i, 0);
            added += PutCotesOnPoints(scene, unsigned(mode), value, hostRank, index, drawFlags,
                                      automatic ? &mark : nullptr, copy.data(), int(copy.size()));
        }
        vertices.Destroy();
    }
    return added;
}

int PutAngularOrRadiusCote(SCENE* scene, const POINT3D* points, int32_t hostRank, int32_t value,
                           int angular, int automatic) {
    if (!points) return -1;
    int32_t hostOrder = -1;
    const OBJECT* host = nullptr;
    if (!HostOrder(scene, hostRank, &hostOrder, &host)) return -1;
    OBJECT o = BlankRecord();
    InitSystemObject(scene, &o, angular ? OBJTYPE_ANGULARDIMENSION : OBJTYPE_RADIUSDIMENSION);
    if (!angular) o.size.x = value;
    o.state &= ~kObjReversed;
    // The vertex carries an angle; a radius is measured from its first point.
    const POINT3D& at = angular ? points[1] : points[0];
    o.pos.x = at.x;
    o.pos.y = at.y;
    o.pos.z = at.z;
    if (automatic) {
        o.state |= kAutomaticDimension;
        o.layer = kAutomaticDimensionLayer;
    }
    o.host = hostOrder;
    return AddObjectOnNewPath(scene, &o, points, 3);
}

int PutMetaFileObject(SCENE* scene, const METAFILEPICT* picture) {
    if (!picture) return -1;
    const HMETAFILE copy = METAFILE_Copy(picture->hMF);
    if (!copy) return -1;
    OBJECT o = BlankRecord();
    InitSystemObject(scene, &o, OBJTYPE_METAFILE);
    o.state &= ~kObjReversed;
    o.size.x = picture->xExt;
    o.size.y = picture->yExt;
    CentreOnPlanView(scene, &o);
    o.element = int32_t(copy);
    o.block = METAFILE_GetBitsSize(copy);
    const int rank = AddObject(scene, &o);
    // A record that was inserted and then dropped took its picture with it; one that never got
    // in leaves the copy to us.
    if (rank < 0 && METAFILE_GetBitsSize(copy) > 0) {
        HMETAFILE left = copy;
        METAFILE_Delete(&left);
    }
    return rank;
}

int PutEnhMetaFileObject(SCENE* scene, HENHMETAFILE picture) {
    ENHMETAHEADER header{};
    if (GetEnhMetaFileHeader(picture, sizeof header, &header) < sizeof header) return -1;
    int32_t width = 0, depth = 0;
    int32_t marker[2] = {0, 0};
    RECT window{};
    if (ENHMETAFILE_GetMarkerPoint(picture, marker)) {
        width = marker[0];
        depth = marker[1];
    } else if (ENHMETAFILE_GetWindowRect(picture, &window)) {
        width = ClampedDifference(window.right, window.left);
        depth = ClampedDifference(window.bottom, window.top);
    } else {
        const double w = std::fabs(double(header.rclFrame.right) - header.rclFrame.left);
        const double h = std::fabs(double(header.rclFrame.bottom) - header.rclFrame.top);
        width = scene->MMToSceneUnit(w / kEnhFrameUnitsPerMM);
        depth = scene->MMToSceneUnit(h / kEnhFrameUnitsPerMM);
    }
    const HENHMETAFILE copy = ENHMETAFILE_Copy(picture);
    if (!copy) return -1;
    OBJECT o = BlankRecord();
    InitSystemObject(scene, &o, kObjectKindEnhancedMetafile);
    o.state &= ~kObjReversed;
    o.size.x = width;
    o.size.y = depth;
    CentreOnPlanView(scene, &o);
    o.element = int32_t(copy);
    o.block = ENHMETAFILE_GetBitsSize(copy);
    const int rank = AddObject(scene, &o);
    if (rank < 0 && ENHMETAFILE_GetBitsSize(copy) > 0) {
        HENHMETAFILE left = copy;
        ENHMETAFILE_Delete(&left);
    }
    return rank;
}

} // namespace orvex
