// The working form of a generic's finishes exchanged while a generic change is carried to the
// objects that follow it: a model rank and the four lists of model and block lines.
#pragma once

#include "engine/base/list.h"

#include <cstdint>

struct GENERICFINISHES {
    int16_t model = -1;
    LSSHORT modelOptions{};
    LSSHORT modelChoices{};
    LSSHORT blockOptions{};
    LSSHORT blockChoices{};
};
