// Visibility of the engine's symbols: liborvex.so exports its flat calls and the record
// classes offered to outside clients; everything else stays hidden.
#pragma once

#define ORVEX_API __attribute__((visibility("default")))
#define ORVEX_EXPORT extern "C" __attribute__((visibility("default")))
// A member of an exported record that hands out pointers into engine memory: reachable inside
// the engine only (outside callers use the copying calls beside it).
#define ORVEX_INTERNAL __attribute__((visibility("hidden")))
