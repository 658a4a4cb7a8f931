// The automatic linear articles of DEMO.CAT: the contour lines on the units' plans that the
// engine lays the linear articles along, and the hidden section that names, for each model and
// front colour, the article and finishes of each run.
#include "tools/demo/demo_linear.h"

#include "engine/catalog/catalog.h"

#include <string>

namespace demo {

namespace {

// A polyline of a plan drawing at shares of its width and depth (the front at the full depth):
// the back right corner, the front right, the front left, the back left, the way the outline
// of a unit turns. The back, against the wall, is left out, so that a run returns along the
// free sides and stops at the wall.
constexpr int kContourClass = 35 + kLinearContourCode;

bool TraceContour(CatalogueBuilder& b, int drawing, int texture) {
    if (drawing < 0 || texture < 0) return false;
    const VPOINT2D sides[4] = {DrawingPoint(1, 1, 0, 0, 1, 0), DrawingPoint(1, 1, 0, 1, 1, 0),
                               DrawingPoint(0, 1, 0, 1, 1, 0), DrawingPoint(0, 1, 0, 0, 1, 0)};
    return b.c()->Build2DPrimitive(0, drawing, primkind::kPolyline, 0, kContourClass, texture,
                                   nullptr, nullptr, sides, 4) == 1;
}

// The worktops' contour: the front alone, right to left, of an unfilled polyline (edges of kind
// 0) in a solid pen (anchors). It runs a millimetre inside the front, so that a free end's line
// meets the side of a neighbour a few millimetres away (a unit, a tall unit, a wall) and
// reaches it: the run's worktop goes over the gap instead of stopping at it.
bool TraceWorktopFront(CatalogueBuilder& b, int drawing, int texture) {
    if (drawing < 0 || texture < 0) return false;
    const VPOINT2D front[2] = {DrawingPoint(1, 1, 0, 1, 1, -kWorktopContourInset),
                               DrawingPoint(0, 1, 0, 1, 1, -kWorktopContourInset)};
    return b.c()->Build2DPrimitive(0, drawing, primkind::kPolyline, 0, 35 + kWorktopContourCode,
                                   texture, nullptr, nullptr, front, 2) == 1;
}

// The contour's own textures: a solid pen makes each edge an anchor of the contour, drawn in
// the plan symbols' pen, over their outline.
int ContourPen(CatalogueBuilder& b, Texts& t) {
    return b.SymbolTexture(t.Use("Contour des linéaires", "Linear articles' contour"), 0xC8E6F5,
                           0x303030);
}
int WorktopFrontPen(CatalogueBuilder& b, Texts& t) {
    return b.OutlineTexture(t.Use("Contour plan de travail", "Worktop contour"), 0x303030, 0);
}

} // namespace

bool TraceBaseUnitContours(CatalogueBuilder& b, Texts& t, int drawing) {
    return TraceContour(b, drawing, ContourPen(b, t)) &&
           TraceWorktopFront(b, drawing, WorktopFrontPen(b, t));
}

std::string AddAutomaticLinears(CatalogueBuilder& b, Texts& t, int fronts, int unitPlan,
                                int wallUnitPlan, int worktopPlan) {
    if (!b.Ok()) return b.Error();
    const int pen = ContourPen(b, t);
    if (!TraceContour(b, unitPlan, pen) || !TraceContour(b, wallUnitPlan, pen) ||
        !TraceContour(b, worktopPlan, pen))
        return "the contour of the units' plans could not be traced";
    const int frontPen = WorktopFrontPen(b, t);
    if (!TraceWorktopFront(b, unitPlan, frontPen))
        return "the worktops' contour of the units' plans could not be traced";

    const int models = b.c()->UseList(kCatListModels)->count;
    const int colours = b.c()->UseVList(kCatListModelFinishTypeChoices)->GetClusterNb(fronts, 0);
    // Blocks that are never placed: no price, no pictures; the section's "@" hides it.
    const int section = b.Category(t.Use(kLinearSection, "@Automatic linear articles"), "LINAUTO");
    const char* const names[] = {t.Use("Corniche", "Cornice"), t.Use("Cache-lumière", "Pelmet"),
                                 t.Use("Plinthe", "Plinth"),
                                 t.Use("Chant de plan", "Worktop edge")};
    for (size_t run = 0; b.Ok() && run < std::size(kLinearPrefixes); ++run)
        for (int m = 0; b.Ok() && m < models; ++m)
            for (int f = 0; b.Ok() && f < colours; ++f) {
                const std::string key = std::to_string(m) + "-" + std::to_string(f);
                const std::string code = kLinearPrefixes[run] + key;
                BlockSpec spec{code.c_str()};
                spec.flags = 0;
                const int block = b.Block(section, names[run], spec);
                const std::string reference =
                    std::string("#") + kLinearArticles[run] + "_" + std::to_string(f);
                b.Element(section, block, reference.c_str(), 2400, 10, 10, 0);
            }
    return b.Ok() ? std::string() : b.Error();
}

} // namespace demo
