#include "view_queries_double.h"

#include "engine/base/list.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

ViewQueriesDouble::ViewQueriesDouble(SCENE* scene) : scene_(scene) {}

void ViewQueriesDouble::SetOutline(int rank, std::vector<POINT2D> points) {
    outlines_[rank] = std::move(points);
}

void ViewQueriesDouble::SetSyncPoints(int rank, std::vector<SYNCPT> points) {
    for (SYNCPT& p : points)
        p.entry = rank;
    syncPoints_[rank] = std::move(points);
}

void ViewQueriesDouble::SetCotePoints(int rank, std::vector<COTEITEM> segments,
                                      std::vector<COTEITEM> horizontal,
                                      std::vector<COTEITEM> vertical) {
    cotes_[rank] = Cotes{std::move(segments), std::move(horizontal), std::move(vertical)};
}

void ViewQueriesDouble::SetOverlap(int a, int b, bool overlap) {
    overlaps_[{std::min(a, b), std::max(a, b)}] = overlap;
}

void ViewQueriesDouble::Reset() {
    calls_.clear();
    outlines_.clear();
    syncPoints_.clear();
    cotes_.clear();
    overlaps_.clear();
}

int ViewQueriesDouble::Calls(const std::string& name) const {
    const auto it = calls_.find(name);
    return it == calls_.end() ? 0 : it->second;
}

const OBJECT* ViewQueriesDouble::Object(SCENE2D*, int) const {
    return nullptr;
}

std::vector<POINT3D> ViewQueriesDouble::Corners3D(SCENE2D*, int) const {
    return {};
}

std::vector<POINT2D> ViewQueriesDouble::Outline(SCENE2D*, int) {
    return {};
}

std::vector<SYNCPT> ViewQueriesDouble::SyncPoints(SCENE2D*, int) {
    return {};
}

int ViewQueriesDouble::GetEntrySyncPoints(SCENE2D*, int, int, int, const POINT2D*, int, LIST*) {
    Count("GetEntrySyncPoints");
    return 1;
}
int ViewQueriesDouble::GetEntrySyncPointPos(SCENE2D*, int, int, POINT3D*, double*) {
    Count("GetEntrySyncPointPos");
    return 0;
}
int ViewQueriesDouble::EntryHasAnchor(SCENE2D*, int) {
    Count("EntryHasAnchor");
    return 0;
}
int ViewQueriesDouble::GetEntriesOutlines(SCENE2D*, int, int, int, LIST*) {
    Count("GetEntriesOutlines");
    return 0;
}
int ViewQueriesDouble::GetEntryVertexNearPoint(SCENE2D*, int, const POINT2D*, POINT2D*, double*,
                                               int) {
    Count("GetEntryVertexNearPoint");
    return 0;
}
int ViewQueriesDouble::GetEntryNearestVertex(SCENE2D*, int, const POINT2D*, POINT2D*) {
    Count("GetEntryNearestVertex");
    return 0;
}
int ViewQueriesDouble::GetEntryOutlinePointNear(SCENE2D*, int, const POINT2D*, POINT2D*) {
    Count("GetEntryOutlinePointNear");
    return 0;
}
int ViewQueriesDouble::AddEntryVerticesUnic(SCENE2D*, int, LIST*, int, int) {
    Count("AddEntryVerticesUnic");
    return 0;
}
int ViewQueriesDouble::GetEntryAxisExtent(SCENE2D*, int, int, POINT3D*, POINT3D*) {
    Count("GetEntryAxisExtent");
    return 0;
}
int ViewQueriesDouble::AddEntry3DOutlineEdges(SCENE2D*, int, LIST*) {
    Count("AddEntry3DOutlineEdges");
    return 0;
}
int ViewQueriesDouble::AddEntry3DEdges3D(SCENE2D*, int, LIST*) {
    Count("AddEntry3DEdges3D");
    return 0;
}
int ViewQueriesDouble::AddEntry3DVerticesUnic(SCENE2D*, int, LIST*, int, int) {
    Count("AddEntry3DVerticesUnic");
    return 0;
}
int ViewQueriesDouble::GetEntry3DVertexNearPoint(SCENE2D*, int, const POINT2D*, POINT2D*,
                                                 POINT3D*, double*, int) {
    Count("GetEntry3DVertexNearPoint");
    return 0;
}
int ViewQueriesDouble::GetEntry3DNearestPoint3D(SCENE2D*, int, const POINT3D*, POINT3D*) {
    Count("GetEntry3DNearestPoint3D");
    return 0;
}
int ViewQueriesDouble::GetEntry3DCotePoints(SCENE2D*, int, int, const POINT3D*, LIST*, LIST*,
                                            LIST*, int* count) {
    Count("GetEntry3DCotePoints");
    if (count) *count = 0;
    return 0;
}
int ViewQueriesDouble::DoEntries3DOverlap(SCENE2D*, int, int) {
    Count("DoEntries3DOverlap");
    return 0;
}

ScopedViewQueries::ScopedViewQueries(SCENE* scene) : double_(scene) {
    previous_ = SetViewQueries(&double_);
}

ScopedViewQueries::~ScopedViewQueries() {
    SetViewQueries(previous_);
}
