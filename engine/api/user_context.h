// The engine-wide parts of the user context and the session module's start and end.
#pragma once

struct TMEM;
struct SUPLIST;

// The parameter tables and the supplier list of the context in force.
TMEM* SDK_Tables();
SUPLIST* SDK_Suppliers();

// Run among the engine's ordered initialisers: last at start, first at the end.
void SDK_InitSessions();
void SDK_ExitSessions();
