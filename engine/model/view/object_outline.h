// The scene's operations: plan outline of a drawing (engine/model/view/object_outline.cpp).
#pragma once

struct LIST;
struct OBJECT;
struct SCENE;

namespace orvex {

// The first contour of the object's plan drawing (-1: a plain rectangle), closed and
// turning clockwise.
int GetObjectOutline2D(SCENE* scene, OBJECT* object, int drawing, LIST* list);

} // namespace orvex
