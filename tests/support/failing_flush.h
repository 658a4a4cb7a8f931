// A disk whose flushes fail, for the tests of what a save answers then: while a FailingFlush
// lives, every flush of the chosen stage of every save (the scratch file's before the rename,
// the folder's after it) fails with the errno given, through the save's own seam. The seam is
// left empty again afterwards.
#pragma once

#include "platform/kernel/safe_save.h"

#include <string>

namespace testsupport {

class FailingFlush {
  public:
    FailingFlush(platform::FlushStage stage, int error) {
        State() = {stage, error, 0};
        platform::SetFlushFaultHook(&Fault);
    }
    ~FailingFlush() { platform::SetFlushFaultHook(nullptr); }
    FailingFlush(const FailingFlush&) = delete;
    FailingFlush& operator=(const FailingFlush&) = delete;
    // How many flushes failed so far.
    int Failed() const { return State().failed; }

  private:
    struct Setting {
        platform::FlushStage stage;
        int error;
        int failed;
    };
    static Setting& State() {
        static Setting s{};
        return s;
    }
    static int Fault(platform::FlushStage stage, const std::string&) {
        Setting& s = State();
        if (stage != s.stage) return 0;
        ++s.failed;
        return s.error;
    }
};

} // namespace testsupport
