// Measure units: lengths are stored as whole numbers of steps of a unit (millimetres, tenths
// of a millimetre, 32nds of an inch ...). A table of twelve units, indexed by rank, says how
// large a step is, how a length is written and read, and which larger, area and volume units
// go with it. The user's unit is a rank; the order in which units are offered is a separate
// display order.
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
    // For each of length, larger, area and volume unit: its factor (millimetres per step for
    // the length) and its name (6 bytes). Any pointer may be null.
    void GetUnits(double* lengthFactor, char* lengthName, double* largerFactor, char* largerName,
                  double* areaFactor, char* areaName, double* volumeFactor, char* volumeName) const;

    // Steps of a length in millimetres, and of a count of whole length units (rounded half
    // away from zero, held in the 32-bit range).
    int32_t ValueFromMM(double millimetres) const;
    int32_t StepsFromUnits(int32_t count) const;

    // Texts (out: at least 64 bytes).
    // The length as text without the unit name.
    void ValueToText(int32_t steps, char* out) const;
    // kind 0: a length in steps (rounded to whole steps first), 1: in the larger unit, 2: an
    // area, 3: a volume (all given in steps, squared and cubed); withName appends the unit
    // name of that kind.
    void ValueToText(double value, char* out, int kind, int withName) const;

    // Reads a length; 1 and the value on success, 0 and 0 stored on failure. Checking (range,
    // step) is on when min or max is not 0; then, with a control, a failure is reported by
    // the item warning on the control's parent.
    int ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max, int32_t step,
                      HWND control) const;
    int ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max,
                      HWND control) const; // step 1
    // 16-bit forms: the result's low 16 bits are stored.
    int ValueFromText(const char* text, int16_t* out, int16_t min, int16_t max, int32_t step,
                      HWND control) const;
    int ValueFromText(const char* text, int16_t* out, int16_t min, int16_t max,
                      HWND control) const; // step 1
    // Reads the item's text (at most 39 characters) with step 1 (or the given step), the
    // item as control.
    int ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, HWND dialog, int itemId) const;
    int ValueFromDlgItem(int16_t* out, int16_t min, int16_t max, HWND dialog, int itemId) const;
    int ValueFromDlgItemEx(int32_t* out, int32_t min, int32_t max, int32_t step, HWND dialog,
                           int itemId) const;
    // The length as text without unit name into a window, or into a dialog item.
    void ValueToWindow(HWND window, int32_t steps) const;
    void ValueToDlgItem(HWND dialog, int itemId, int32_t steps) const;

    // n stored lengths (int32 arguments) as millimetres "%lf" joined by ","; returns n.
    // out must hold 20 bytes per length (the longest length text and its comma).
    int ValuesToText(char* out, int n, ...) const;
    // Field i of the comma-separated text, read as millimetres, stored in steps through the
    // i-th of n int32_t* arguments (a null pointer skips its field). Returns n.
    int ValuesFromText(const char* text, int n, ...) const;

    // Conversions into the unit of another rank. power: 0 lengths, 1 areas, 2 volumes. The
    // integer forms round half away from zero and clamp to their type's range. A bad rank
    // changes nothing.
    void ConvertValueTo(double* value, int toRank, int power) const;
    void ConvertLongTo(int32_t* value, int toRank) const;
    void ConvertShortTo(int16_t* value, int toRank) const;
    void ConvertUShortTo(uint16_t* value, int toRank) const;
};
static_assert(sizeof(MEASUREUNIT) == 96);

// The record of a rank 0..11; null for any other rank.
MEASUREUNIT* MEASUREUNIT_UseFromRank(int rank);

// Display order: the ranks are copied (the caller's array is not kept); count <= 0 or no
// array: no unit is offered.
void MEASUREUNIT_SetDisplayOrder(const int* ranks, int count);
// Rank at a display position, -1 outside the order.
int MEASUREUNIT_RankFromDisplayRank(int displayRank);
// Display position of a rank, -1 when it is not offered.
int MEASUREUNIT_DisplayRankFromRank(int rank);
// Record at a display position (null past the end); its rank (or -1) into rankOut.
MEASUREUNIT* MEASUREUNIT_UseFromDisplayRank(int displayRank, int* rankOut);
// First rank whose millimetres per step equals the value exactly, else 0.
int MEASUREUNIT_RankFromStepSize(double millimetresPerStep);
// The unit in which plan drawings write their dimensions; a bad rank changes nothing and
// gives null. MEASUREUNIT_UseDrawingUnit reads it (rank 0 until set).
MEASUREUNIT* MEASUREUNIT_SetDrawingUnit(int rank);
MEASUREUNIT* MEASUREUNIT_UseDrawingUnit();

// Writes the length unit name of a rank into count consecutive items.
void DLG_SetItemMeasureUnitLabel(HWND dialog, int firstId, int count, int rank);
// Empties a list or combo box and fills it with the unit labels in display order ("." as the
// user's decimal separator), the translated string firstTextId first when not 0; selects
// the unit of selectedRank. Returns the selected index + 1, or (nothing selected) the result
// of selecting entry 0.
int LISTCTRL_FillMeasureUnits(HWND list, int selectedRank, int firstTextId);

namespace orvex {
// Builds the table (every record first given the default definition, then its own) and puts
// back the default display order and drawing unit.
void MeasureUnitStartup();
} // namespace orvex
