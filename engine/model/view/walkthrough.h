// The scene's operations: walk-through (engine/model/view/walkthrough.cpp).
#pragma once

struct SCENE;

namespace orvex {

// The perspective walked through at eye height; leaving puts back the observer and the
// zoom window saved on entry.
void EnterWalkThroughMode(SCENE* scene);
void QuitWalkThroughMode(SCENE* scene);

} // namespace orvex
