// How a flat export enters the engine: one export at a time under the engine-wide mutex, no
// error escaping, and the session of an id entered through its prologue and counted busy
// while the export works in it.
#pragma once

#include "engine/api/session.h"

#include <mutex>

namespace orvex {

template <class R, class F> R Exported(R failure, F work) {
    try {
        std::lock_guard<std::recursive_mutex> guard(SDK_EngineMutex());
        return work();
    } catch (...) {
        return failure;
    }
}

enum class Prologue { Touch, Use };

// Runs work(session) in the live session of an id (the default session for 0); the failure
// value for an id that names no live session or a session whose host's call has ended.
template <class R, class F> R InSession(int32_t id, Prologue prologue, R failure, F work) {
    return Exported(failure, [&]() -> R {
        IDATA* s = prologue == Prologue::Use ? SDK_UseSession(id) : SDK_TouchSession(id);
        if (!s) return failure;
        SESSIONCALL call(s);
        return work(s);
    });
}

} // namespace orvex
