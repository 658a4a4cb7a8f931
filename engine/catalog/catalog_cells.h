// Typed table cells: the text of an item's field of a given type, read and written.
#pragma once

#include "engine/catalog/catalog.h"

#include <cstdint>

// What a cell of a type code holds when its type alone decides how it is read and written;
// the cells of the other types are read and written each in its own way.
enum CatalogCellKind : uint8_t {
    kCatCellOther = 0,
    kCatCellText,            // a text of the item in the catalogue's language
    kCatCellBlank,           // always empty; writes are ignored
    kCatCellFlag,            // one bit of a flag field, shown as "0" or "1"
    kCatCellChildCount,      // the number of items of the item's child list
    kCatCellUnsignedMeasure, // a length in a 16-bit unsigned field
    kCatCellSignedMeasure,   // a length in a 16-bit signed field
    kCatCellInt16Decimal,    // a 16-bit whole number
};

struct CATCELLTYPE {
    int16_t type;
    uint8_t kind;            // CatalogCellKind
    uint8_t byteFlag;        // a flag in the field's first byte rather than in its 16-bit word
    uint16_t bit;            // a flag's bit in its field
    uint16_t blockChoiceBit; // a flag's bit in the block choices' items when not `bit`, else 0
};

// The row of a cell type code; one of kind kCatCellOther for a code the table does not list.
const CATCELLTYPE* CATALOG_CellType(int type);
// The bit of a flag cell of the type in the items of `list`, 0 for a type that is no flag.
uint32_t CATALOG_CellFlagBit(int list, int type);

// The child list whose items a count cell (types 71, 72, 111-113, 144, 145) of list `list`
// counts, -1 when the list has none.
int CATALOG_ChildCountList(int list);

// Reads a decimal number with a comma or a point as separator (blanks around allowed):
// 1 and *value, or 0 with *value unchanged.
int CATALOG_ParseDecimal(const char* text, double* value);

// The absolute rank of item `item` of group `group`: through the index lists for finish types
// and choices (in both forms), through the clusters for clustered lists; -1 when there is none.
int CATALOG_GroupItemRank(const CATALOG* catalogue, int list, int group, int item);

// Where an element's cell of `type` lives when it is not the element's own: its block's cells
// (types 20, 26, 103-105), its category's name (106) or its block's description (107). Gives the
// list, the cell type there and the rank (-1 when the block has no category); 0 for any other
// type.
int CATALOG_ElementCellHome(const CATALOG* catalogue, int block, int type, int* list, int* homeType,
                            int* rank);
