/*
 * Records calls made through the entry builder interface and passes them on to the production
 * builders, so a test can check what was asked for while real entries are still made. Constructing
 * the object installs it and destroying it reinstates what was there before. Nearly every override
 * follows the same path: gather the chosen arguments as doubles, hand them to Record, return 0 if
 * Record says this kind must fail, otherwise call the same method on the production object with
 * the original arguments. The query methods ignore Record's answer and always forward.
 */
#include "tests/support/entry_builders_double.h"

#include <cstring>
#include <utility>

namespace {

// These nine numbers come first in the args of each builder that records its geometry, so whatever
// such a builder appends starts at args[9].
std::vector<double> Geometry(const ENTRYGEOMETRY& g) {
    return {double(g.size.x),       double(g.size.y),     double(g.size.z), double(g.position.x),
            double(g.position.y),   double(g.position.z), g.angleZ,         double(g.points2DCount),
            double(g.points3DCount)};
}

// Copies up to the first NUL but never past size, so a payload without a terminator is fine: the 4
// bytes "AB", NUL, "C" give "AB". The size test comes before the cast to size_t, where a negative
// size would turn into a huge limit.
std::string Payload(const void* payload, int size) {
    if (!payload || size <= 0) return {};
    const char* p = static_cast<const char*>(payload);
    return std::string(p, strnlen(p, size_t(size)));
}

// A shape call as recorded: the geometry and the numbers, a dimension's values as numbers,
// any other payload as text.
std::pair<std::vector<double>, std::string> ShapeCall(int form, const ENTRYGEOMETRY& g,
                                                      const void* payload, int size, int32_t value,
                                                      int mode, int mirror) {
    // After the geometry the layout is form at args[9], size at 10, value at 11, mode at 12 and
    // mirror at 13; a dimension's own values follow from 14.
    auto a = Geometry(g);
    a.insert(a.end(), {double(form), double(size), double(value), double(mode), double(mirror)});
    // Size is in bytes and only whole 32-bit values are read: a size of 10 adds two numbers and
    // leaves the last two bytes out. The payload must be aligned for int32_t.
    if (form == kShapeDimension && payload)
        for (int i = 0; i < size / 4; ++i)
            a.push_back(static_cast<const int32_t*>(payload)[i]);
    // A dimension's payload is binary, so its text stays empty instead of holding whatever bytes
    // come before the first zero.
    std::string text = form == kShapeDimension ? std::string() : Payload(payload, size);
    return {a, text};
}

} // namespace

// Calls are forwarded to the production builders, not to the ones being replaced. With two doubles
// alive at once, only the newer one records.
EntryBuildersDouble::EntryBuildersDouble() : real_(ProductionEntryBuilders()) {
    previous_ = SetEntryBuilders(this);
}

// Doubles that overlap must be destroyed in reverse order of construction, since previous_ may
// point at an older one. When the production object was in use, null is passed instead of its
// address.
EntryBuildersDouble::~EntryBuildersDouble() {
    SetEntryBuilders(previous_ == &ProductionEntryBuilders() ? nullptr : previous_);
}

// Rank -2 stands for any rank because -1 is itself recorded, for calls such as NewEntry3D that
// name no entry. The result holds copies in call order, so it stays usable after Reset.
std::vector<EntryCall> EntryBuildersDouble::Of(const std::string& kind, int rank) const {
    std::vector<EntryCall> out;
    for (const auto& c : calls)
        if (c.kind == kind && (rank == -2 || c.rank == rank)) out.push_back(c);
    return out;
}

// Returns false when failKind names this kind, which tells the caller to return 0 without reaching
// production.
bool EntryBuildersDouble::Record(const char* kind, const SCENE2D* store, int rank,
                                 std::vector<double> args, std::string text) {
    // The call is stored before the failure test, so a forced failure still shows up in calls. The
    // store pointer is kept only as an identity and is not owned.
    calls.push_back({kind, rank, std::move(args), std::move(text), store});
    return failKind != kind;
}

// Plan entries. Args: the geometry (size xyz, position xyz, angle Z, 2D and 3D point counts)
// followed by what the builder adds.
int EntryBuildersDouble::SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                                           const ENTRYGEOMETRY& g, int32_t depth, int32_t value95,
                                           int32_t value44, const uint8_t* carried,
                                           int carriedSize) {
    // Counted before Record, so an attempt that is made to fail counts too.
    ++builderCount;
    auto a = Geometry(g);
    // Drawing is at args[9], depth at 10, value95 at 11 and value44 at 12. The carried bytes are
    // forwarded but not recorded.
    a.insert(a.end(), {double(drawing), double(depth), double(value95), double(value44)});
    if (!Record("SetEntryFromBlock", store, n, a)) return 0;
    return real_.SetEntryFromBlock(store, n, catalog, drawing, g, depth, value95, value44, carried,
                                   carriedSize);
}

int EntryBuildersDouble::SetShapeEntry(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& g,
                                       const void* payload, int size, int32_t value, int mode,
                                       int mirror) {
    // Same argument layout as SetShapeEntry3D, so a test can compare the plan and 3D calls index
    // by index.
    const auto [a, text] = ShapeCall(form, g, payload, size, value, mode, mirror);
    if (!Record("SetShapeEntry", store, n, a, text)) return 0;
    return real_.SetShapeEntry(store, n, form, g, payload, size, value, mode, mirror);
}

int EntryBuildersDouble::SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& g,
                                      double* startAngle, double* endAngle,
                                      const WALLOPENING* openings, int count) {
    auto a = Geometry(g);
    // The count is at args[9], then opening i has its distance at 10 + 2i and its width at 11 +
    // 2i: two openings give 14 numbers in all.
    a.push_back(count);
    // With null openings the count is still recorded, but no pairs follow it.
    for (int i = 0; i < count && openings; ++i) {
        a.push_back(openings[i].distance);
        a.push_back(openings[i].width);
    }
    // On a forced failure the double leaves startAngle and endAngle as the caller set them.
    if (!Record("SetWallEntry", store, n, a)) return 0;
    return real_.SetWallEntry(store, n, g, startAngle, endAngle, openings, count);
}

int EntryBuildersDouble::SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int count,
                                         int32_t radius, int32_t textSize, int mode,
                                         uint32_t partFlags, double startAngle, double endAngle) {
    // No geometry here, so count is args[0] and the two angles are args[4] and args[5]. The points
    // and partFlags are not recorded.
    if (!Record(
            "SetCoteArcEntry", store, n,
            {double(count), double(radius), double(textSize), double(mode), startAngle, endAngle}))
        return 0;
    return real_.SetCoteArcEntry(store, n, points, count, radius, textSize, mode, partFlags,
                                 startAngle, endAngle);
}

int EntryBuildersDouble::SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int count,
                                          int32_t value, int32_t textSize, int mode) {
    if (!Record("SetCoteLineEntry", store, n,
                {double(count), double(value), double(textSize), double(mode)}))
        return 0;
    return real_.SetCoteLineEntry(store, n, points, count, value, textSize, mode);
}

int EntryBuildersDouble::SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& g,
                                       const char* picture) {
    // A std::string can't be made from a null pointer, so a null picture is recorded as empty
    // text; production still receives the null.
    if (!Record("SetEmptyEntry", store, n, Geometry(g), picture ? picture : "")) return 0;
    return real_.SetEmptyEntry(store, n, g, picture);
}

int EntryBuildersDouble::ResetEntry(SCENE2D* store, int n) {
    if (!Record("ResetEntry", store, n)) return 0;
    return real_.ResetEntry(store, n);
}

int EntryBuildersDouble::CopyEntry(SCENE2D* store, int n, int from, int32_t dx, int32_t dy) {
    // The recorded rank is n, while from is args[0].
    if (!Record("CopyEntry", store, n, {double(from), double(dx), double(dy)})) return 0;
    return real_.CopyEntry(store, n, from, dx, dy);
}

// 3D entries.
int EntryBuildersDouble::SetEntry3DFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                                             const ENTRYGEOMETRY& g, int32_t value95,
                                             int32_t value44, int32_t* outFlags) {
    ++builderCount;
    auto a = Geometry(g);
    a.push_back(drawing);
    // Only the drawing follows the geometry; value95 and value44 are left out, unlike in the plan
    // version. A forced failure leaves outFlags unwritten.
    if (!Record("SetEntry3DFromBlock", store, n, a)) return 0;
    return real_.SetEntry3DFromBlock(store, n, catalog, drawing, g, value95, value44, outFlags);
}

int EntryBuildersDouble::SetShapeEntry3D(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& g,
                                         const void* payload, int size, int32_t value, int mode,
                                         int mirror) {
    const auto [a, text] = ShapeCall(form, g, payload, size, value, mode, mirror);
    if (!Record("SetShapeEntry3D", store, n, a, text)) return 0;
    return real_.SetShapeEntry3D(store, n, form, g, payload, size, value, mode, mirror);
}

int EntryBuildersDouble::SetWallEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& g,
                                        int32_t height, const double* startCut,
                                        const double* endCut, const WALLOPENING* openings,
                                        int count) {
    auto a = Geometry(g);
    // Height is at args[9] and count at 10. The openings and cuts are not recorded, so a test that
    // needs the openings' distances must look at the SetWallEntry call.
    a.insert(a.end(), {double(height), double(count)});
    if (!Record("SetWallEntry3D", store, n, a)) return 0;
    return real_.SetWallEntry3D(store, n, g, height, startCut, endCut, openings, count);
}

int EntryBuildersDouble::SetCoteArcEntry3D(SCENE2D* store, int n, double angleZ,
                                           const POINT3D* points, int count, int32_t height,
                                           int32_t textSize, int mode, uint32_t partFlags,
                                           double startAngle, double endAngle) {
    // angleZ comes first and moves the rest up by one from the plan version: startAngle is args[5]
    // and endAngle args[6].
    if (!Record("SetCoteArcEntry3D", store, n,
                {angleZ, double(count), double(height), double(textSize), double(mode), startAngle,
                 endAngle}))
        return 0;
    return real_.SetCoteArcEntry3D(store, n, angleZ, points, count, height, textSize, mode,
                                   partFlags, startAngle, endAngle);
}

int EntryBuildersDouble::SetCoteLineEntry3D(SCENE2D* store, int n, double angleZ,
                                            const POINT3D* points, int count, int32_t width,
                                            int32_t textSize, int mode) {
    // textSize and mode are forwarded without being recorded.
    if (!Record("SetCoteLineEntry3D", store, n, {angleZ, double(count), double(width)})) return 0;
    return real_.SetCoteLineEntry3D(store, n, angleZ, points, count, width, textSize, mode);
}

int EntryBuildersDouble::SetPanelEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& g,
                                         const POINT3D& size, const char* picture,
                                         const POINT3D* points, int count, uint32_t panelFlags) {
    // The size recorded is the separate size argument, not g.size; nothing from g is kept.
    if (!Record("SetPanelEntry3D", store, n,
                {double(size.x), double(size.y), double(size.z), double(count)},
                picture ? picture : ""))
        return 0;
    return real_.SetPanelEntry3D(store, n, g, size, picture, points, count, panelFlags);
}

int EntryBuildersDouble::ResetEntry3D(SCENE2D* store, int n) {
    if (!Record("ResetEntry3D", store, n)) return 0;
    return real_.ResetEntry3D(store, n);
}

int EntryBuildersDouble::NewEntry3D(SCENE2D* store) {
    // Recorded under rank -1 because the caller gives none; the value production returns is not
    // added to the call.
    if (!Record("NewEntry3D", store, -1)) return 0;
    return real_.NewEntry3D(store);
}

int EntryBuildersDouble::InsertEntry3D(SCENE2D* store, int rank) {
    if (!Record("InsertEntry3D", store, rank)) return 0;
    return real_.InsertEntry3D(store, rank);
}

int EntryBuildersDouble::BuildEntry3D(SCENE2D* store, CATALOG* catalog, int drawing,
                                      const ENTRYGEOMETRY& g) {
    ++builderCount;
    auto a = Geometry(g);
    a.push_back(drawing);
    // No rank is passed in, so Of finds this call under -1 or the -2 wildcard, with the drawing at
    // args[9].
    if (!Record("BuildEntry3D", store, -1, a)) return 0;
    return real_.BuildEntry3D(store, catalog, drawing, g);
}

int EntryBuildersDouble::GetEntry3DPoints(SCENE2D* store, int rank, POINT3D* out, int capacity) {
    // Record's answer is dropped, so naming this kind in failKind does not stop the query.
    Record("GetEntry3DPoints", store, rank, {double(capacity)});
    return real_.GetEntry3DPoints(store, rank, out, capacity);
}

int EntryBuildersDouble::LinkHostedObjectsPoints3D(SCENE2D* store, WALLOPENING* openings,
                                                   int count) {
    std::vector<double> a{double(count)};
    // Ranks are read before forwarding, as openings is not const: they are the values on entry,
    // with opening i at args[1 + i].
    for (int i = 0; i < count && openings; ++i)
        a.push_back(openings[i].rank);
    if (!Record("LinkHostedObjectsPoints3D", store, -1, a)) return 0;
    return real_.LinkHostedObjectsPoints3D(store, openings, count);
}

int EntryBuildersDouble::ProjectEntries3D(SCENE2D* store, int what, int rank, int count) {
    if (!Record("ProjectEntries3D", store, rank, {double(what), double(count)})) return 0;
    return real_.ProjectEntries3D(store, what, rank, count);
}

// Colours. Args: count, first class, class count.
int EntryBuildersDouble::GetEntriesPenAndBrush(SCENE2D* store, int rank, int n, int cls, SPEN* pen,
                                               SBRUSH* brush) {
    // Just the count and one class are recorded, and the query is forwarded whatever failKind
    // holds.
    Record("GetEntriesPenAndBrush", store, rank, {double(n), double(cls)});
    return real_.GetEntriesPenAndBrush(store, rank, n, cls, pen, brush);
}

int EntryBuildersDouble::SetEntriesPensAndBrushes(SCENE2D* store, int rank, int n, int first,
                                                  int count, const int16_t* values,
                                                  const SPEN* pens, const SBRUSH* brushes) {
    // The values, pens and brushes are not recorded, so a test can check which entries and classes
    // were addressed but not the colours.
    if (!Record("SetEntriesPensAndBrushes", store, rank, {double(n), double(first), double(count)}))
        return 0;
    return real_.SetEntriesPensAndBrushes(store, rank, n, first, count, values, pens, brushes);
}

int EntryBuildersDouble::GetEntries3DPenAndBrush(SCENE2D* store, int rank, int n, int cls,
                                                 SPEN* pen, SBRUSH* brush) {
    Record("GetEntries3DPenAndBrush", store, rank, {double(n), double(cls)});
    return real_.GetEntries3DPenAndBrush(store, rank, n, cls, pen, brush);
}

int EntryBuildersDouble::SetEntries3DPensAndBrushes(SCENE2D* store, int rank, int n, int first,
                                                    int count, const int16_t* values,
                                                    const SPEN* pens, const SBRUSH* brushes) {
    if (!Record("SetEntries3DPensAndBrushes", store, rank,
                {double(n), double(first), double(count)}))
        return 0;
    return real_.SetEntries3DPensAndBrushes(store, rank, n, first, count, values, pens, brushes);
}

// Pictures. Args: record count, background colour.
int EntryBuildersDouble::BuildPicture2D(SCENE2D* store, int n, const char* path,
                                        const uint8_t* records, int recordCount,
                                        const ENTRYGEOMETRY& g, uint32_t background) {
    // A double holds every 32-bit value exactly, so background can be compared for equality. The
    // record bytes and the geometry are not kept.
    if (!Record("BuildPicture2D", store, n, {double(recordCount), double(background)},
                path ? path : ""))
        return 0;
    return real_.BuildPicture2D(store, n, path, records, recordCount, g, background);
}

int EntryBuildersDouble::BuildPicture3D(SCENE2D* store, int n, const char* path,
                                        const uint8_t* records, int recordCount,
                                        const ENTRYGEOMETRY& g, uint32_t background) {
    if (!Record("BuildPicture3D", store, n, {double(recordCount), double(background)},
                path ? path : ""))
        return 0;
    return real_.BuildPicture3D(store, n, path, records, recordCount, g, background);
}
