// The engine-wide switch of the yes/no questions: a client that runs the engine unattended
// turns them off, and each question then takes its silent answer without a box.
#pragma once

#include "engine/base/api.h"

// Turns the questions off (flag 0) or on (any other flag); returns 1.
ORVEX_EXPORT int A10006(int flag);

namespace orvex {

// Whether the engine may ask its questions (on at start).
bool QuestionsEnabled();
// Back to the start state (tests).
void ResetQuestions();

} // namespace orvex
