// The copy-data message: one window hands another a block of bytes for the time of one
// SendMessageA. Here both windows live in the same process: the sender lends the record as
// any pointer argument (pointer_args.h) and the receiver reads the bytes during the call.
#pragma once

#include "platform/user/user_types.h"

#include <cstdint>

constexpr UINT WM_COPYDATA = 0x004A;

struct COPYDATASTRUCT {
    uintptr_t dwData; // the kind of data, the sender's choice
    DWORD cbData;     // the number of bytes at lpData
    const void* lpData;
};
