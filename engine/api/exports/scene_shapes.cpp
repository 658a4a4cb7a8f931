// The scene path exports. A scene always holds at least one path; a scene whose only path has
// no points counts as having none.
#include "engine/api/exports/scene_shapes.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/scene/scene.h"

using orvex::InSession;
using orvex::Prologue;

namespace {

bool NoPath(const SCENE* s) { return s->NbPath() <= 1 && s->PathNbPoint(0) == 0; }

bool PathInRange(const SCENE* s, int path) { return path >= 0 && path < s->NbPath(); }

// The points of a points list text in a new list (destroyed by the caller); false when the
// text cannot be read.
bool ReadPoints(const char* text, LIST* points) {
    points->Create(16, int(sizeof(POINT3D)));
    return text && POINT3D_ListFromText(points, text);
}

} // namespace

int SS2000(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene) return 0;
        return NoPath(d->scene) ? 0 : d->scene->NbPath();
    });
}

int SS2001(int32_t session, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene) return 0;
        LIST points;
        int ok = ReadPoints(text, &points) ? 1 : 0;
        if (ok)
            ok = d->scene->AddPath(nullptr, static_cast<const POINT3D*>(points.UseItems()),
                                   points.count);
        points.Destroy();
        return ok ? 1 : 0;
    });
}

int SS2002(int32_t session, int path, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene || !out || size <= 0 || !PathInRange(d->scene, path)) return 0;
        if (d->scene->PathNbPoint(path) == 0) {
            out[0] = 0; // an empty path is an empty text
            return 1;
        }
        LIST points;
        points.Create(16, int(sizeof(POINT3D)));
        int ok = d->scene->GetPathPoints(path, &points);
        if (ok) ok = POINT3D_ListToText(&points, out, size);
        points.Destroy();
        return ok ? 1 : 0;
    });
}

int SS2003(int32_t session, int path, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene || !PathInRange(d->scene, path)) return 0;
        LIST points;
        int ok = ReadPoints(text, &points) ? 1 : 0;
        if (ok)
            ok = d->scene->SetPathPoints(path, static_cast<const POINT3D*>(points.UseItems()),
                                         points.count);
        points.Destroy();
        return ok ? 1 : 0;
    });
}

int SS2004(int32_t session, int path) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        SCENE* s = d->scene;
        if (!s || !PathInRange(s, path)) return 0;
        const int active = s->currentPath;
        const int left = s->RemovePathes(path, 1);
        // The active path stays the same path: it moves down one rank when a path before it
        // went, and the path before it becomes active when it was the last one and went.
        int now = active;
        if (path < active) --now;
        if (now >= left) now = left - 1;
        s->currentPath = now < 0 ? 0 : now;
        return 1;
    });
}

int SS2005(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene) return 0;
        d->scene->ClearPath(-1);
        d->scene->currentPath = 0;
        return 1;
    });
}

int SS2006(int32_t session) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* d) {
        if (!d->scene || NoPath(d->scene)) return -1;
        return int(d->scene->currentPath);
    });
}

int SS2007(int32_t session, int path) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene || !PathInRange(d->scene, path)) return 0;
        d->scene->currentPath = path;
        return 1;
    });
}
