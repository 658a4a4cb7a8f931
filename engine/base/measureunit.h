// Measure units: lengths are stored as whole numbers of steps of a unit (millimetres, tenths
// of a millimetre, 32nds of an inch ...). A table of twelve units, indexed by rank, says how
// large a step is and how a length is written and read. Only what the dialogs need so far is
// here: the table, the text of a length and the checked reading of one.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct MEASUREUNIT {
    char label[16];    // name shown in unit lists
    char names[4][6];  // length, larger length, area and volume unit names
    double factors[4]; // millimetres (squared, cubed) per unit; never 0
    uint16_t flags;    // bit 0: imperial fractions
    int32_t divisor;   // fraction denominator, or what sets the decimals written; never 0
    double steps;      // stored steps per length unit
    double mmPerStep;  // factors[0] / steps

    // Clears the record and builds it from a definition of twelve comma-separated fields
    // (the default millimetre unit when null or empty); returns the record.
    MEASUREUNIT* Define(const char* definition);
    // The length as text without the unit name (out: at least 64 bytes).
    void ValueToText(int32_t steps, char* out) const;
    // Reads a length; 1 and the value on success, 0 and 0 stored on failure. Checking (range,
    // step) is on when min or max is not 0; then, with a control, a failure is reported by
    // the item warning on the control's parent.
    int ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max, int32_t step,
                      HWND control) const;
    // Reads the item's text (at most 39 characters) with step 1, the item as control.
    int ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, HWND dialog, int itemId) const;
};
static_assert(sizeof(MEASUREUNIT) == 96);

// The record of a rank 0..11; null for any other rank.
MEASUREUNIT* MEASUREUNIT_UseFromRank(int rank);

namespace orvex {
// Builds the table (every record first given the default definition, then its own).
void MeasureUnitStartup();
} // namespace orvex
