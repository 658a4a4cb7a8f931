// Least versions of what the view subsystem and the block expansion will own: the 2D drawing
// record that the primitive colours fill, the pens and brushes of an article's finish slots,
// and the expansion of an element into its placed calls.
#pragma once

#include "engine/base/penbrush.h"
#include "engine/catalog/catalog.h"

#include <cstdint>

#pragma pack(push, 1)
// A drawing primitive of a 2D view entry, as far as the catalogue fills it.
struct DRAWPRIM {
    uint8_t type;
    uint8_t colourClass; // 255 none
    int16_t value;       // texture rank of a catalogue primitive
    int16_t flags;       // 0x80 set on request
    uint8_t level;
    uint8_t baseClass;
    SPEN pen;
    SBRUSH brush;
    uint8_t penBase[3];   // blue, green, red
    uint8_t brushBase[3]; // blue, green, red
    uint8_t reserved32[2];

    DRAWPRIM* SavePenBaseColour();
    DRAWPRIM* SaveBrushBaseColour();
};
#pragma pack(pop)
static_assert(sizeof(DRAWPRIM) == 34);

// The eight finish slots of an article: textures, pens and brushes for the block side, the
// model side and the handles.
struct FINISHSLOTS {
    int16_t textures[8];
    SPEN pens[8];
    SBRUSH brushes[8];
};

// Computes the block-side, model-side and handle slots of an article from a base texture, the
// chosen block choices, the model (rank + 1, 0 none, -1 no model side) and the chosen model
// choices. *modelSide is 1 when the model side was computed; handles receives the chosen
// handle records (may be null). 1 on success.
int CATALOG_GetFinishPensAndBrushes(const CATALOG* catalogue, int baseTexture,
                                    const int16_t* blockChoices, int blockChoiceCount, int model,
                                    const int16_t* modelChoices, int modelChoiceCount,
                                    FINISHSLOTS* blockSide, FINISHSLOTS* modelSide,
                                    FINISHSLOTS* handleSide, int* modelSideDone, LIST* handles,
                                    HFILE file);

// Expands an element into its placed calls (67-byte items, size and angles 0). 1 on success.
constexpr int kPlacedCallSize = 67;
int CATALOG_ExpandElementCalls(const CATALOG* catalogue, int category, int rank, int index,
                               LIST* calls, HFILE file);
