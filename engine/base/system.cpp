#include "engine/base/system.h"

#include "engine/base/ui_helpers.h"
#include "platform/kernel/clock.h"

void Wait(int32_t seconds) {
    CWaitCursor hourglass;
    // At most a day at a time keeps the milliseconds inside 32 bits.
    while (seconds > 0) {
        int32_t step = seconds > 86400 ? 86400 : seconds;
        Sleep(DWORD(step) * 1000u);
        seconds -= step;
    }
}
