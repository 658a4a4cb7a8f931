#include "tools/demo/demo_appliance_fronts.h"

namespace demo {

namespace {

// A rectangle of a decor drawing from (x0, y0) to (x1, y1), each a share (0 or 1) of the width
// or height moved by units.
void Panel(CatalogueBuilder& b, int drawing, int texture, int x0n, int x0, int y0n, int y0, int x1n,
           int x1, int y1n, int y1) {
    b.DecorShape(drawing, primkind::kPolygon, 0, texture,
                 {DrawingPoint(x0n, 1, x0, y0n, 1, y0), DrawingPoint(x1n, 1, x1, y0n, 1, y0),
                  DrawingPoint(x1n, 1, x1, y1n, 1, y1), DrawingPoint(x0n, 1, x0, y1n, 1, y1)});
}

} // namespace

int OvenFront(CatalogueBuilder& b, const char* name, const FrontTextures& t) {
    const int drawing = b.DecorDrawing(name);
    // The control strip is the top 100 units of the body, in its steel; the door below it.
    constexpr int kStrip = 100;
    Panel(b, drawing, t.door, 0, 4, 0, 4, 1, -4, 1, -kStrip);
    // The window, under the handle, with a frame of the door round it.
    Panel(b, drawing, t.window, 0, 70, 0, 70, 1, -70, 1, -kStrip - 110);
    // The handle bar across the door's top, standing off its ends.
    Panel(b, drawing, t.steel, 0, 50, 1, -kStrip - 70, 1, -50, 1, -kStrip - 40);
    // The strip: a display in its middle between two knobs.
    b.DecorShape(drawing, primkind::kPolygon, 0, t.controls,
                 {DrawingPoint(1, 2, -80, 1, 1, -kStrip + 25),
                  DrawingPoint(1, 2, 80, 1, 1, -kStrip + 25), DrawingPoint(1, 2, 80, 1, 1, -25),
                  DrawingPoint(1, 2, -80, 1, 1, -25)});
    Panel(b, drawing, t.controls, 0, 50, 1, -kStrip + 30, 0, 90, 1, -30);
    Panel(b, drawing, t.controls, 1, -90, 1, -kStrip + 30, 1, -50, 1, -30);
    return drawing;
}

} // namespace demo
