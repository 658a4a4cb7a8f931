// The engine's bitmap resources: small monochrome patterns, registered for the engine module
// at start and loaded by name (BML1).
#pragma once

namespace orvex {

// Registers every engine bitmap for the engine module (again after the window system was
// reset); the number registered.
int RegisterEngineBitmaps();

} // namespace orvex
