// The engine library's start and end.
#pragma once

namespace orvex {

// The library's start and end, called by its constructor and destructor: the entry point,
// then the engine's initialisers in their documented order (the exits in reverse order at
// the end). Each module adds its initialiser to the list in engine_startup.cpp as it lands.
void EngineStartup();
void EngineShutdown();

} // namespace orvex
