// Translated strings of the engine's resources, and finding which of a run of strings a
// text is.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

// The engine string id, translated, into out (size bytes); returns its length. Id 0 gives an
// empty text and 0.
int ST1(char* out, uint16_t id, int size);

// The id of the first of count consecutive strings (firstId ...) of the module (the engine
// when 0) that equals the text without regard to case, read translated or, with translated
// 0, as stored (at most 127 characters); 0 when none does.
int STFR(const char* text, HINSTANCE module, uint16_t firstId, int count, int translated);
