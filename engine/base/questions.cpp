/*
 * Holds one process-wide switch in an atomic, so threads can set and read it without a lock.
 */
#include "engine/base/questions.h"

#include <atomic>

namespace {
std::atomic<bool> g_questions{true};
}

int A10006(int flag) {
    g_questions = flag != 0;
    return 1;
}

namespace orvex {

bool QuestionsEnabled() {
    return g_questions;
}

void ResetQuestions() {
    g_questions = true;
}

} // namespace orvex
