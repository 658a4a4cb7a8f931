// Typed table cells: the text of an item's field of a given type, read and written.
#pragma once

#include "engine/catalog/catalog.h"

#include <cstdint>

// The cell type codes: the column identifiers of the table views (engine string 3000 + code
// is each column's title). Codes that share a form share a row shape in the table of cell
// types; the names say what the cell holds.
enum CatalogCellCode : int16_t {
    kCellName = 0,
    kCellCode = 1,
    kCellPriceList = 2,
    kCellPen = 3,
    kCellBrush = 4,
    kCellTextureFile = 5,
    kCellEmbedded = 6,
    kCellTextureWidth = 7,
    kCellTextureHeight = 8,
    kCellReflection = 9,
    kCellTransparency = 10,
    kCellTinted = 11,
    kCellModulated = 12,
    kCellReference = 13,
    kCellWidth = 14,
    kCellDepth = 15,
    kCellHeight = 16,
    kCellHand = 17,
    kCellPurchasePrice = 18,
    kCellAltitude = 19,
    kCellPricing = 20,
    kCellFamily = 21,
    kCellLaying = 22,
    kCellDescription = 23,
    kCellScript = 24,
    kCellGP = 25,
    kCellTexture1 = 26, // to kCellTexture1 + 7
    kCellTexture8 = 33,
    kCellLength = 34,
    kCellSignedHeight = 35,
    kCellPrice = 36,
    kCellVertical = 37,
    kCellCentredH = 38,
    kCellCentredV = 39,
    kCellDrawing2D = 40,
    kCellFronts = 41,
    kCellModelFront = 42,
    kCellModelCarcass = 43,
    kCellModelHandle = 44,
    kCellModelDrawer = 45,
    kCellVeneeredSide = 46,
    kCellGlassType = 47,
    kCellPricePerModel = 48,
    kCellFinishCodeInReference = 49,
    kCellNoForm1 = 50,
    kCellNoForm2 = 51,
    kCellNoForm3 = 52,
    kCellFinishType1 = 53, // to kCellFinishType1 + 7
    kCellFinishType8 = 60,
    kCellPricePerItem = 61,
    kCellWire = 62,
    kCellNumber = 63,
    kCellConstantValue = 64,
    kCellChoiceWidth = 65,
    kCellChoiceDepth = 66,
    kCellAngleXY = 67,
    kCellAngleYZ = 68,
    kCellAngleZX = 69,
    kCellBaseValue = 70,
    kCellBlockCount = 71,
    kCellElementCount = 72,
    kCellOwnerModel = 73,
    kCellModelFinishTypeName = 74,
    kCellOwnerFamily = 75,
    kCellBlockFinishTypeName = 76,
    kCellChoiceHeight = 77,
    kCellTexture = 78,
    kCellAngleH = 79,
    kCellAngleV = 80,
    kCellOpening = 81,
    kCellSmoothed = 82,
    kCellNotShaded = 83,
    kCellLeft = 84,
    kCellClosed = 85,
    kCellPrimitiveType = 86,
    kCellCalled3D = 87,
    kCellTextureType = 88,
    kCellOverIntensity = 89,
    kCellNoOutline = 90,
    kCellTextured = 91,
    kCellDirection = 92,
    kCellPassedDirection = 93,
    kCellOpenClosed = 94,
    kCellDetail = 95,
    kCellNotSmoothed = 96,
    kCellList2D = 97,
    kCellCalled2D = 98,
    kCellFinishKind = 99,
    kCellChoice = 100,
    kCellChained = 101,
    kCellType = 102,
    kCellTrade = 103,
    kCellLayer = 104,
    kCellEcoParticipation = 105,
    kCellCategoryName = 106,
    kCellBlockName = 107,
    kCellFamilyName = 108,
    kCellMargin = 109,
    kCellFinishChoice = 110,
    kCellFinishTypeCount = 111,
    kCellFinishCount = 112,
    kCellPrimitiveCount = 113,
    kCellLengthMin = 114,
    kCellLengthMax = 115,
    kCellHeightMin = 116,
    kCellHeightMax = 117,
    kCellAdded = 118,
    kCellLinked = 119,
    kCellMarginH = 120,
    kCellMarginV = 121,
    kCellLibrary = 122,
    kCellClass = 123,
    kCellFunction = 124,
    kCellMitre = 125,
    kCellGroup = 126,
    kCellLeftPosition = 127,
    kCellTopPosition = 128,
    kCellGreyed = 129,
    kCellHidden = 130,
    kCellContentChanged = 131,
    kCellVisibilityChanged = 132,
    kCellControlType = 133,
    kCellText = 134,
    kCellValue = 135,
    kCellAttributes = 136,
    kCellStyle = 137,
    kCellVariables = 138,
    kCellCondition = 139,
    kCellTrue = 140,
    kCellFalse = 141,
    kCellComment = 142,
    kCellXml = 143,
    kCellControlCount = 144,
    kCellLineCount = 145,
    kCellClone = 146,
    kCellEntityNumber = 200, // numbers entities; not a cell
};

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
