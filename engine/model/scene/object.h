// OBJECT: the record of one placed object of a design, a catalogue article or a system object
// (wall, text, dimension, arrow, planning area, elevation symbol, group, picture ...). The scene's
// object list holds these records and the scene file stores them byte for byte, so the layout
// below is a file format: packed, little-endian, every field at its fixed offset. A record owns
// nothing (no pointer, no handle it must free); links to other objects are orders, and what
// varies in length lives in the scene's per-object extra data under the object's rank.
#pragma once

#include "engine/base/api.h"
#include "engine/base/penbrush.h"
#include "engine/geometry/vpoint.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <cstddef>
#include <cstdint>

struct BLOCK;
struct CATALOG;
struct ELEMENT;
struct COMPONENT;
struct LIST;
struct LSSHORT;

// Kinds (byte 270), by their automation names.
enum ObjectType : uint8_t {
    OBJTYPE_STANDARD = 0,
    OBJTYPE_DOOR = 1,
    OBJTYPE_WINDOW = 2,
    OBJTYPE_RECESS = 3,
    OBJTYPE_PLAN = 4,
    OBJTYPE_PLANARTICLE = 5,
    OBJTYPE_LINEAR = 6,
    OBJTYPE_WALL = 7,
    OBJTYPE_TEXT = 8,
    OBJTYPE_LINEARDIMENSION = 9,
    OBJTYPE_ARROW = 10,
    OBJTYPE_PLANNINGAREA = 11,
    OBJTYPE_ELEVATIONSYMBOL = 12,
    OBJTYPE_ANGULARDIMENSION = 13,
    OBJTYPE_DXF3D = 14,
    OBJTYPE_WMF = 15,
    OBJTYPE_GROUP = 16,
    OBJTYPE_OPEN = 17,
    OBJTYPE_METAFILE = 18,
    OBJTYPE_DXF2D = 19,
    OBJTYPE_BMP = 20,
    OBJTYPE_ENVELOPE = 21,
    OBJTYPE_TECHNICALSYMBOL = 22,
    OBJTYPE_LIGHTSOURCE = 23,
    OBJTYPE_TILE = 24,
    OBJTYPE_RADIUSDIMENSION = 25,
};
// Doors, windows and recesses: the kinds that cut an opening in the wall hosting them.
constexpr bool IsOpeningKind(int kind) {
    return kind >= OBJTYPE_DOOR && kind <= OBJTYPE_RECESS;
}
// An object drawn from an enhanced metafile kept with the scene (no automation name).
constexpr uint8_t kObjectKindEnhancedMetafile = 26;

enum ComponentType : int {
    COMPTYPE_NOTACOMPONENT = -1,
    COMPTYPE_OPTION = 0,
    COMPTYPE_INTERMEDIATE = 1,
    COMPTYPE_CARCASEPANEL = 2,
    COMPTYPE_FRONTPANEL = 3,
    COMPTYPE_PROFILE = 4,
    COMPTYPE_PART = 5,
    COMPTYPE_LIQUIDPRODUCT = 6,
    COMPTYPE_LABOR = 7,
    COMPTYPE_SUBSET = 8,
};

enum HandingType : int { HANDINGTYPE_NONE = 0, HANDINGTYPE_LEFT = 1, HANDINGTYPE_RIGHT = 2 };
enum AltitudeType : int { ALTITUDETYPE_ON = 0, ALTITUDETYPE_UNDER = 1 };

// State word (offset 60).
constexpr uint32_t kObjSelected = 0x1;
constexpr uint32_t kObjReversed = 0x2;
constexpr uint32_t kObjWorkMark = 0x4;
constexpr uint32_t kObjHidden = 0x8;
constexpr uint32_t kObjActive = 0x10;
constexpr uint32_t kObjNumbered = 0x20;
constexpr uint32_t kObjCatalogued = 0x40;
constexpr uint32_t kObjComponent = 0x80;
constexpr uint32_t kObjOpen = 0x100;
constexpr uint32_t kObjAlongPath = 0x200;
constexpr uint32_t kObjJoinable = 0x400;
constexpr uint32_t kObjOwnColours = 0x800;
constexpr uint32_t kObjToBePut = 0x1000;
constexpr uint32_t kObjHiddenByLayer = 0x2000;
constexpr uint32_t kObjNotInViewMode = 0x4000;
constexpr uint32_t kObjTempMark = 0x10000;
constexpr uint32_t kObjDeleted = 0x20000;
constexpr uint32_t kObjHasConstituents = 0x40000;
constexpr uint32_t kObjRemovedByChoice = 0x80000;
constexpr uint32_t kObjAbsentThroughParent = 0x100000;
constexpr uint32_t kObjCallDrawFlag80 = 0x200000;
constexpr uint32_t kObjNotSelectable = 0x400000;
constexpr uint32_t kObjTwoPrices = 0x800000;
constexpr uint32_t kObjFactorisationMask = 0x1000000;
constexpr uint32_t kObjPlacedFromPath = 0x2000000;
constexpr uint32_t kObjTypedConstituent = 0x4000000;
constexpr uint32_t kObjPricedFromConstituents = 0x8000000;
constexpr uint32_t kObjHostsObjects = 0x10000000;
// Objects with any of these bits are left out of most lists.
constexpr uint32_t kObjExcludedMask = 0x41A0000;

// Second flag word (offset 64), the bits this record's operations use.
constexpr uint32_t kObj2Absent = 0x0040;
constexpr uint32_t kObj2AbsentUnder = 0x0080;
constexpr uint32_t kObj2ListItemDrawn = 0x1000;

// Block flags (offset 284), the bits this record's operations use.
constexpr uint16_t kObjBlockNumbered = 0x0001;
constexpr uint16_t kObjBlockPriced = 0x0100;
constexpr uint16_t kObjBlockQuantityByUser = 0x0800;
constexpr uint16_t kObjBlockPurchaseFirst = 0x8000;
// Third block flags (offset 288): the five block values are -1.
constexpr uint16_t kObjBlock3NoValues = 0x0100;

// Element flags (offset 48).
constexpr uint16_t kObjEltLeft = 0x0100;
constexpr uint16_t kObjEltRight = 0x0200;
constexpr uint16_t kObjEltLinkedBlock = 0x0800;
constexpr uint16_t kObjEltBlockChoice = 0x1000;
constexpr uint16_t kObjEltLinkedFinish = 0x2000;

// Flags of a price adjustment (offset 741).
constexpr uint16_t kAdjustInPoints = 0x01;
constexpr uint16_t kAdjustAmount = 0x02;
constexpr uint16_t kAdjustReplaces = 0x04;

constexpr int kObjectCatalogNameSize = 16;
constexpr int kObjectSlotCount = 8;
constexpr int kObjectChoiceCount = 16;
// Room for a finishes text or a finish report.
constexpr int kFinishesTextSize = 512;

#pragma pack(push, 1)

// A double stored at an odd offset of a packed record, read and written through this wrapper so
// that the compiler emits unaligned accesses.
struct PACKEDDOUBLE {
    double value;
};

struct ORVEX_API OBJECT {
    char catalog[16];           // 0: the article's catalogue; may fill all 16 bytes without NUL
    char reference[32];         // 16
    uint16_t eltFlags;          // 48
    int16_t category;           // 50
    int32_t block;              // 52: kinds 18 and 26: size of the metafile
    int32_t element;            // 56: kinds 18 and 26: metafile handle in memory
    uint32_t state;             // 60
    uint32_t flags2;            // 64
    uint32_t flags3;            // 68: low 24 bits pending update flags
    VPOINT3D vSize;             // 72
    VPOINT3D vPos;              // 104
    POINT3D size;               // 136: own unit
    POINT3D pos;                // 150: scene units
    double angle;               // 164: plan angle
    double angleX;              // 172
    double angleY;              // 180
    int32_t wallHeight;         // 188: openings: order of the previous host wall
    int32_t hostDistance;       // 192
    int16_t genericHeight;      // 196
    int16_t symbolSize;         // 198
    uint16_t putFlags;          // 200
    POINT2D frontCut[2];        // 202
    POINT3D ends[2];            // 218
    int32_t setDistanceStart;   // 246
    int32_t setDistanceEnd;     // 250
    uint8_t unit;               // 254: own measure unit rank
    uint8_t displayUnit;        // 255
    char unitName[6];           // 256
    double mmPerUnit;           // 262
    uint8_t kind;               // 270
    uint8_t subKind;            // 271
    uint8_t topic;              // 272: topic and layer group
    uint8_t layer;              // 273
    int16_t drawing2D;          // 274
    int16_t drawing3D;          // 276
    int16_t family;             // 278
    int16_t modelPriceVariant;  // 280
    int16_t optionPriceVariant; // 282
    uint16_t blockFlags;        // 284
    uint16_t blockFlags2;       // 286
    uint16_t blockFlags3;       // 288
    uint16_t blockFlags4;       // 290
    int16_t priority;           // 292
    uint8_t colourGroup;        // 294
    uint8_t textureKind;        // 295
    int16_t baseTexture;        // 296
    uint8_t priceUnitKind;      // 298
    uint8_t packSize;           // 299
    uint8_t altitudeType;       // 300
    uint8_t searchBits;         // 301
    uint8_t counts[4];          // 302
    int16_t frontOverhang;      // 306
    int16_t sideOverhang;       // 308
    int16_t profileLength;      // 310
    int16_t profileLength2;     // 312
    int32_t blockValues[5];     // 314
    int16_t askedElement;       // 334
    int16_t callIndex;          // 336
    uint16_t compFlags;         // 338
    uint16_t compDrawFlags;     // 340
    uint8_t compType;           // 342
    int32_t id;                 // 343
    int32_t order;              // 347
    int32_t number;             // 351
    int32_t host;               // 355
    int32_t parent;             // 359
    int32_t neighbour[2];       // 363
    double cutAngle[2];         // 371
    int16_t generic;            // 387
    int16_t heading;            // 389
    int16_t line;               // 391
    int16_t model;              // 393
    int16_t modelChoices[16];   // 395: kind 17: the supplier code as text
    int16_t blockChoices[16];   // 427
    SPEN pens[8];               // 459
    SBRUSH brushes[8];          // 539
    uint8_t endCut[2];          // 603
    uint8_t viewColours[3][3];  // 605
    uint8_t layerFlags[3];      // 614: per view, 0x1 visible, 0x2 dimensions, 0x8 selectable
    POINT2D markOffset[2];      // 617
    int32_t markWidth;          // 633
    int32_t markHeight;         // 637
    int32_t quantity;           // 641: hundredths
    double value;               // 645
    int32_t carried[4];         // 653: two carried values, price and base price in hundredths
    double pointValue;          // 669
    double bottomCoef;          // 677
    double defaultCoef;         // 685
    double purchaseCoef;        // 693
    double costPrice[2];        // 701
    double adjust[3];           // 717: also the placement direction along paths and walls
    uint16_t adjustFlags[3];    // 741
    double refPrice;            // 747
    double grossPrice;          // 755
    char name[32];              // 763
    char baseRef[32];           // 795
    char shownRef[32];          // 827
    char userRef[32];           // 859: its first bytes double as block script attributes
    char attrText[16];          // 891
    int16_t attrNumbers[3];     // 907
    int16_t attrNumbers2[3];    // 913
    int32_t drawPoint[2];       // 919
    double drawAngle;           // 927
    double price;               // 935
    double basePrice;           // 943
    int32_t amount;             // 951: hundredths
    char successor[16];         // 955
    double purchasePrice[2];    // 971
    int16_t bindings[16][2];    // 987

    // Initialisations
    void Init();
    OBJECT* SetKind(unsigned kind);
    void InitAsKind(int kind, int unit);
    int InitFromCatalog(const char* catalogName, int category, int blockIndex, int elementIndex,
                        int sceneUnit, int listItemMode);
    int SetCatalogItem(int category, int blockIndex, int elementIndex, int listItemMode,
                       int keepSize);
    void CopyBlockAttributes(const BLOCK* block);
    void RefreshBlockAttributes(const BLOCK* block);
    void CopyElementAttributes(const ELEMENT* element);
    int InitFromReference(const char* catalogName, const char* reference, int handing,
                          int sceneUnit);
    int InitFromReferenceAt(const char* catalogName, const char* reference, int handing, int width,
                            int depth, int height, int x, int y, int altitude, int altitudeType,
                            double angleDegrees, int open, int sceneUnit);
    int InitFromSelectionLike(const char* catalogName, const uint8_t* selection,
                              const OBJECT* model, int sceneUnit);
    int FindOwnReference() const;
    int SplitElementRank(int16_t* category, uint16_t* blockIndex, int16_t* elementIndex) const;
    OBJECT* SetAsListItem(int undrawn);
    // The stored points value in use (base price or unit price), null when none.
    PACKEDDOUBLE* UseNbPoints();
    // That value with two decimals into buffer (size bytes); 0 and the buffer untouched when
    // there is none.
    int GetNbPointsText(char* buffer, int size);

    // Geometry and units
    // The own measure unit: its rank, millimetres per step and length name.
    void SetMeasureUnit(int unitRank);
    // Own unit steps per scene unit step (1 when both units are the same).
    double GetObjectToSceneUnitRatio() const;
    // The drawing point (scene units, own frame) and drawing angle, computed once and cached
    // in the record.
    void GetDrawingPoint(int32_t* point, double* angle);
    // Position and plan angle of the normal form (reversedForm 0) or of the reversed form (1).
    void GetPutPos(int reversedForm, POINT3D* position, double* angle);

    // The catalogue name as a terminated text (out: at least 17 bytes); the stored 16 bytes
    // need not end with a NUL. Returns the length.
    int GetCatalogName(char* out) const;
    // Whether the catalogue name equals `name`, letter case ignored, within its 16 bytes.
    int IsInCatalog(const char* name) const;

    // Display tests, colour slots and small values
    int IsCataloguedAndWith2D() const;
    int IsCataloguedAndWith3D() const;
    int IsCataloguedAndWith2DOr3D() const;
    int IsNotDisplayed() const;
    int IsDrawnIn3D() const;
    int HasSlotTextures() const;
    int GetOwnPensAndBrushes(SPEN* pens, SBRUSH* brushes) const;
    int SetOwnPensAndBrushes(const SPEN* pens, const SBRUSH* brushes);
    int HasSamePenAndBrush(const OBJECT* other, int which) const;
    int HasSameSystemLook(const OBJECT* other) const;
    int32_t GetShownWidth() const;
    int GetNumberText(char* out) const;
    int GetDiscountPercent(double* out) const;
    void ApplyPriceSupplement(double* price, int adjustment) const;

    // Scene file: older layouts (object_layouts.cpp)
    // ---
    // Fills this record from a 583-byte object record of an older scene file; fields that
    // the old layout lacks keep the defaults of Init. The source may overlap this record.
    void ConvertFrom583(const void* record583);
    // Fills a 583-byte record from a 512-byte one (the target may be the source's own buffer
    // when it holds 583 bytes).
    static void ConvertFrom512(void* target583, const void* record512);
    // The name of an older record (512 or 583 bytes, at least 512 readable): the text at
    // offset 42 when not empty, else the one at offset 9, copied into out (size bytes, cut
    // and terminated). Returns its length.
    static int GetOldRecordName(const void* record, char* out, int size);
    static constexpr int kOldSize512 = 512;
    static constexpr int kOldSize583 = 583;

    // Geometry and units, continued (object_units.cpp, object_geometry.cpp)
    // ---
    // Size limits of the block (own unit; each out may be null); 0 when the block cannot be read.
    int GetDimMinMaxStep(POINT3D* min, POINT3D* max, POINT3D* step) const;
    int IsOutOfLimits() const;
    int IsWidthAllowed(int32_t width);
    // Whether a plan outline fits the size limits, turning its start when that helps. size gets
    // width and depth in the own unit; message -1, 831 or 832 with its text (256 bytes).
    int IsPathOk(POINT3D* path, int count, int32_t* size, int* message, char* text);
    int FindGrainChoice(int* kind, int* index) const;
    void GetDimForOrder(POINT3D* out, int freeOnly, int useValue, int value) const;
    void GetConstituantDimForDisplay(POINT3D* out) const;
    int GetEndComponentSizes(int endKind, int32_t* sizes) const;
    int SwitchToEndBlock(int endKind, int width, int depth);
    int SetElementRank(int elementRank, int keepSize);
    int SetElementByReference(const char* ref, int handingFlags, int keepSize);
    int SwitchToOtherHandElement();
    int MoveToCatalog(const char* catalogName);
    int SetupSuccessorCalatogForVisu();
    void CleanUpLikeBeforePut();
    // Classification (1 or 0)
    int IsAValidConstituant() const;
    int IsAValidLeafConstituant() const;
    int IsCrashable() const;
    int IsTitleOrNotToDisplay() const;
    int HasOwnPlacement() const;
    int IsQtyModifiableByUser() const;
    int IsSameArticleAs(const OBJECT* other) const;
    int IsSameNameStem(const OBJECT* other) const;
    int IsWithFinishCode(const char* code) const;
    int GetOptionCode(char* out) const;
    // Units and heights
    int32_t MMToObjectUnit(int32_t mm) const;
    double GetSceneToObjectUnitRatio() const;
    int32_t SceneToObjectUnit(int32_t value) const;
    int32_t ObjectToSceneUnit(int32_t value) const;
    void GetDimInSceneUnit(int32_t* out) const;
    // Top and bottom altitudes in scene units (either may be null); returns the height.
    int32_t GetTopBottom(int32_t* top, int32_t* bottom) const;
    int FollowsGenericHeight() const;
    int32_t SetGenericHeight(int height);
    int32_t GetDrawingLevel() const;
    // Parametric placement in a reference box (scene units)
    void EvalParametricPlacement(const int32_t* box, POINT3D* sizeOut, POINT3D* positionOut) const;
    void ApplyParametricPlacement(const int32_t* box);
    int IsAtParametricPlacement(const int32_t* box) const;
    // One coordinate of the generated scene script: the size in the object's unit when size
    // is set, else the position in the scene unit; parametric forms when parametric is set.
    // buffer holds at least 64 bytes; sizes and position are the values written otherwise.
    void GetScriptCoordText(char* buffer, int size, int axis, int parametric,
                            const int32_t sizes[3], const int32_t position[3]) const;
    // Frames
    void ApplyReversal();
    void GetBuildGeometry(const char* text, POINT3D* sizeOut, POINT3D* positionOut, double* az,
                          double* ax, double* ay, double* ratio, uint32_t* partsFlags);
    uint32_t GetPartsFlags() const;
    void GetCenter3D(POINT3D* out);
    void GetCenter2D(int32_t* out);
    void GetFootprint2D(POINT2D* out);
    int AddFootprintToList(struct LIST* list);
    int GetFrontFrame3D(POINT3D* out, int32_t wallDepth, int32_t depth, int32_t dx, int32_t dy);
    // The plan zone in front of the object (struct OBJECTZONE, object_geometry.h).
    int GetFrontZone2D(struct OBJECTZONE* zone, int32_t depth, int32_t dx, int32_t dy);
    void LocalToScenePoints2D(const POINT2D* in, int count, POINT2D* out);
    void SceneToLocalPoints2D(const POINT2D* in, int count, POINT2D* out);
    void LocalToScenePoints3D(const POINT3D* in, int count, POINT3D* out);
    void ApplyTransform(const struct TRANSFORM3D* transform, int turnAboutZ);
    void OrientOnPathSegment(unsigned mode, const POINT3D* points, int count,
                             const POINT3DD* direction);
    void SetNormalVector(const POINT3DD* direction);
    static int ComputeJointCutAngles(OBJECT* a, OBJECT* b, int endA, int endB);
    int GetDimensionNormal(POINT3DD* out) const;

    // Models, options and finishes; best element and component calls (object_finishes.cpp,
    // object_elements.cpp)
    // ---
    // Option lists of the object (finish-type ranks, at most 16 lines each).
    int GetModelOptions(LSSHORT* out) const;
    int GetBlockOptions(LSSHORT* out) const;
    int GetFinishes(int16_t* modelOut, LSSHORT* modelOptions, LSSHORT* modelChoicesOut,
                    LSSHORT* blockOptions, LSSHORT* blockChoicesOut) const;
    int SetFinishes(int modelRank, const LSSHORT* modelChoiceList, const LSSHORT* blockChoiceList);
    int HasSameFinishes(int modelRank, const LSSHORT* modelChoiceList,
                        const LSSHORT* blockChoiceList) const;
    int SetModel(int modelRank);
    void SetModelChoices(const LSSHORT* list);
    void SetBlockChoices(const LSSHORT* list);
    void ClearFinishes();
    // Availability in the object's price variants (and for its checked constituents).
    int IsInModel(int modelRank, const int16_t* choices, int count) const;
    int IsBlockChoicePossible(int choice) const;
    int AreFinishesAvailable() const;
    int GetDefaultChoice(int finishType, int modelSide) const;
    int GetFirstPossibleChoice(int finishType, int line, int modelSide) const;
    int HasPossibleModelChoice(int finishType) const;
    int HasPossibleBlockChoice(int finishType) const;
    int GetPossibleModels(LIST* records, LSSHORT* ranks) const;
    int GetPossibleModelChoices(int finishType, LSSHORT* ranks, LIST* records) const;
    int GetPossibleBlockChoices(int finishType, LSSHORT* ranks, LIST* records) const;
    // Decision: 2 not decided, 0 change anyway, 1 keep differing values, -1 only fill unset.
    int ApplyModelFinishes(int modelRank, const int16_t* types, const int16_t* choices, int count,
                           int formerModel, const int16_t* formerTypes,
                           const int16_t* formerChoices, int formerCount, int* decision, int check);
    int ApplyBlockFinishes(const int16_t* types, const int16_t* choices, int count,
                           const int16_t* formerTypes, const int16_t* formerChoices,
                           int formerCount, int* decision, int check);
    int SetFinishesFromCodes(const char* codes);
    // The finishes text: out holds at least kFinishesTextSize bytes.
    int GetFinishesAsText(char* out) const;
    int SetFinishesFromText(const char* text);
    // out holds at least kFinishesTextSize bytes.
    int GetFinishesNonExistenceText(char* out) const;
    // name holds at least 64 bytes.
    int GetMaterialName(char* name, int* flag) const;
    int GetFinishPensAndBrushes(int16_t* blockSlots, SPEN* blockPens, SBRUSH* blockBrushes,
                                int16_t* modelSlots, SPEN* modelPens, SBRUSH* modelBrushes,
                                int16_t* handleSlots, SPEN* handlePens,
                                SBRUSH* handleBrushes) const;
    // Best element and component calls
    int ResyncOnTheBestElement();
    int ResyncElementRanks();
    int GetComponentCalls(LIST* out) const;
    int GetComponentCallsWithEcoPart(LIST* out) const;
    int PlaceFromComponentCall(const COMPONENT* call, const POINT3D* parentSize, int parentUnit,
                               const POINT3D* parentPos, double putAngle, double angle2,
                               double angle3, double scale, int* resync);

    // Fields as text, names and block texts, dialog sizes (object_fields.cpp)
    // ---
    // Fields by number (ObjectInfo ids, object_fields.h). GetField writes at most 127
    // characters and the NUL into buffer (at least 128 bytes; the sized form cuts to size).
    char* GetField(int id, char* buffer) const;
    char* GetField(int id, char* buffer, int size) const;
    // 1 when the field was written from the text; 0 when the text is no valid value or the
    // field cannot be written (nothing changes then).
    int SetField(unsigned id, const char* text);
    int ShowsPrices() const;
    // The object's name into buffer (max bytes, emptied first); -1 for a system kind without
    // a name, else non-zero when a text was written.
    int GetName(char* buffer, int max) const;
    // The reference shown, with the model's name and price column for an article by model.
    int GetRefText(char* buffer, int size) const;
    void AppendChoiceCodesToBaseRef();
    // Block texts; 0 without a catalogue.
    int GetBlockCode(char* buffer, int size) const;
    int GetBlockTextTranslated(struct LSCHAR* text, int textField) const;
    int GetBlockTexts(LIST* texts) const;
    int GetBlockText(int directive, char* buffer, int max) const;
    int GetFrontImageId(char* buffer, int max) const;
    // Opens the web link of the object's block (list 9) or model (any other list); test only
    // says whether there is one. 0 when the object has no such item.
    int ShellExecuteUrl(HWND window, int list, int test) const;
    int GetBlockCallList(struct LSBLOCKCALL* calls) const;
    int GetBlockCallText(int call, int attribute, char* buffer, int max) const;
    void CopyBlockCallAttributes(const struct BLOCKCALL* call);
    int ApplyBlockCallAttributes();
    int GetCatalogItemWithTranslation(void* buffer, int list, int cluster, int32_t item) const;
    // Finish type records, names cut at "@"; the FromIndice forms give the rank (-1 when the
    // index is out of range).
    int GetModelOption(struct OPTION* out, int rank) const;
    int GetBlockOption(struct OPTION* out, int rank) const;
    int GetModelOptionFromIndice(struct OPTION* out, int index) const;
    int GetBlockOptionFromIndice(struct OPTION* out, int index) const;
    int IsWithStdCuts() const;
    int32_t GetFrontCutLength(int end) const;
    int32_t SetFrontCutLength(int32_t length, int end);
    // Texture code of colour slot 1-8 into buffer (at least 9 bytes); the texture rank or -1.
    int GetTextureCode(int slot, int handle, char* buffer) const;
    int SetHeading(int16_t newHeading);
    int IsFlat() const;
    int IsVisibleInElevation(const struct OBSERVER* observer) const;
    int GetCutSideFromCode() const;
    int HasGroupedPriceUnit() const;
    static int SharesCoefficientsWith(const OBJECT* a, const OBJECT* b);
    // Units and dialogs (items 150, 151, 152: width, depth, height). Texts: 64 bytes.
    int GetDisplayUnit() const;
    void DimValueToDisplayText(int32_t value, char* buffer) const;
    int DimValueFromText(int32_t* out, const char* text) const;
    void ValueToText(int32_t value, char* buffer) const;
    void ValueToText(double value, char* buffer, int kind) const;
    int ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, HWND dialog, int item) const;
    int ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, int32_t step, HWND dialog,
                         int item) const;
    void SetDlgItemDimValue(HWND dialog, int item, int32_t value) const;
    void SetDlgItemDim(HWND dialog, int field) const;
    void SetDlgItemDimFromObject(HWND dialog, int field, const OBJECT* other) const;
    void GetReplacementDimFromObject(POINT3D* out, const OBJECT* other) const;
    static void SetDlgItemsProportional(HWND dialog, int item1, int item2, int32_t a, int32_t b,
                                        int32_t c, int32_t d, int32_t max);
    int SetDimFromDialogBox(HWND dialog, int checkLimits);
    void SetDlgTitle(HWND dialog, unsigned resource) const;
    // header (null, or at least 32 bytes) gets the column title.
    int ElementsInListCtrl(HWND control, char* header, int withSizes) const;

    // Finish configuration lines and end cuts from finish choices (object_config.cpp,
    // object_cuts.cpp)
    // ---
    // Room for a finish configuration text (option ids or positions).
    static constexpr int kConfigTextSize = 32768;
    // Lines: the model (when the article takes one), each model finish type, each block finish
    // type. Kind 0 model, 1 model finish type, 2 block finish type; index a finish-type rank.
    int GetPossibleChoices(int index, int kind, LSSHORT* out) const;
    int GetPossibleChoice(int index, int position, int kind) const;
    int GetChoiceIdAt(int optionId, int position) const;
    int FindPossibleChoice(int index, int choice, int kind) const;
    int GetChoicePosition(int optionId, int choiceId) const;
    int PositionsToChoiceIds(const LSSHORT* optionIds, LSSHORT* values) const;
    int ChoiceIdsToPositions(const LSSHORT* optionIds, LSSHORT* values) const;
    int ParseConfigPositions(LSSHORT* optionIds, LSSHORT* values, const char* optionIdText,
                             const char* positionText) const;
    // The texts are written into buffers of `size` bytes.
    int ConfigToText(const LSSHORT* optionIds, LSSHORT* choiceIds, char* optionIdText,
                     char* positionText, int size = kConfigTextSize) const;
    int GetFinishesConfigText(char* optionIdText, char* positionText,
                              int size = kConfigTextSize) const;
    int SetFinishesConfigFromText(const char* positionText);
    int ModifyFinishesConfig(int line, int position, int kind);
    // code holds 16 bytes, name 31.
    int GetFinishCodeAndName(int optionId, int position, char* code, char* name) const;
    int GetFinishChoiceCodeAndName(int choiceId, char* code, char* name) const;
    // name holds `size` bytes.
    static int GetFinishTypeNameById(const char* catalogName, int optionId, char* name,
                                     int size = 32);
    // End cuts: wanted 0 matches the choices to the ends, another cut kind only tests.
    int MatchCutChoices(char wantedCutKind);
    int UpdateEndCutsFromChoices();
    // out has room for 5 points; returns the count (also in *count when given).
    int BuildPathFromCuts(POINT3D* out, int* count, int elevation, double viewAngle) const;
    int GetCutChoices(LSSHORT* out) const;

};

#pragma pack(pop)

static_assert(sizeof(OBJECT) == 1051);
static_assert(offsetof(OBJECT, reference) == 16);
static_assert(offsetof(OBJECT, eltFlags) == 48);
static_assert(offsetof(OBJECT, category) == 50);
static_assert(offsetof(OBJECT, block) == 52);
static_assert(offsetof(OBJECT, element) == 56);
static_assert(offsetof(OBJECT, state) == 60);
static_assert(offsetof(OBJECT, flags2) == 64);
static_assert(offsetof(OBJECT, flags3) == 68);
static_assert(offsetof(OBJECT, vSize) == 72);
static_assert(offsetof(OBJECT, vPos) == 104);
static_assert(offsetof(OBJECT, size) == 136);
static_assert(offsetof(OBJECT, pos) == 150);
static_assert(offsetof(OBJECT, angle) == 164);
static_assert(offsetof(OBJECT, angleX) == 172);
static_assert(offsetof(OBJECT, angleY) == 180);
static_assert(offsetof(OBJECT, wallHeight) == 188);
static_assert(offsetof(OBJECT, hostDistance) == 192);
static_assert(offsetof(OBJECT, genericHeight) == 196);
static_assert(offsetof(OBJECT, symbolSize) == 198);
static_assert(offsetof(OBJECT, putFlags) == 200);
static_assert(offsetof(OBJECT, frontCut) == 202);
static_assert(offsetof(OBJECT, ends) == 218);
static_assert(offsetof(OBJECT, setDistanceStart) == 246);
static_assert(offsetof(OBJECT, setDistanceEnd) == 250);
static_assert(offsetof(OBJECT, unit) == 254);
static_assert(offsetof(OBJECT, displayUnit) == 255);
static_assert(offsetof(OBJECT, unitName) == 256);
static_assert(offsetof(OBJECT, mmPerUnit) == 262);
static_assert(offsetof(OBJECT, kind) == 270);
static_assert(offsetof(OBJECT, subKind) == 271);
static_assert(offsetof(OBJECT, topic) == 272);
static_assert(offsetof(OBJECT, layer) == 273);
static_assert(offsetof(OBJECT, drawing2D) == 274);
static_assert(offsetof(OBJECT, drawing3D) == 276);
static_assert(offsetof(OBJECT, family) == 278);
static_assert(offsetof(OBJECT, modelPriceVariant) == 280);
static_assert(offsetof(OBJECT, optionPriceVariant) == 282);
static_assert(offsetof(OBJECT, blockFlags) == 284);
static_assert(offsetof(OBJECT, blockFlags2) == 286);
static_assert(offsetof(OBJECT, blockFlags3) == 288);
static_assert(offsetof(OBJECT, blockFlags4) == 290);
static_assert(offsetof(OBJECT, priority) == 292);
static_assert(offsetof(OBJECT, colourGroup) == 294);
static_assert(offsetof(OBJECT, textureKind) == 295);
static_assert(offsetof(OBJECT, baseTexture) == 296);
static_assert(offsetof(OBJECT, priceUnitKind) == 298);
static_assert(offsetof(OBJECT, packSize) == 299);
static_assert(offsetof(OBJECT, altitudeType) == 300);
static_assert(offsetof(OBJECT, searchBits) == 301);
static_assert(offsetof(OBJECT, counts) == 302);
static_assert(offsetof(OBJECT, frontOverhang) == 306);
static_assert(offsetof(OBJECT, sideOverhang) == 308);
static_assert(offsetof(OBJECT, profileLength) == 310);
static_assert(offsetof(OBJECT, profileLength2) == 312);
static_assert(offsetof(OBJECT, blockValues) == 314);
static_assert(offsetof(OBJECT, askedElement) == 334);
static_assert(offsetof(OBJECT, callIndex) == 336);
static_assert(offsetof(OBJECT, compFlags) == 338);
static_assert(offsetof(OBJECT, compDrawFlags) == 340);
static_assert(offsetof(OBJECT, compType) == 342);
static_assert(offsetof(OBJECT, id) == 343);
static_assert(offsetof(OBJECT, order) == 347);
static_assert(offsetof(OBJECT, number) == 351);
static_assert(offsetof(OBJECT, host) == 355);
static_assert(offsetof(OBJECT, parent) == 359);
static_assert(offsetof(OBJECT, neighbour) == 363);
static_assert(offsetof(OBJECT, cutAngle) == 371);
static_assert(offsetof(OBJECT, generic) == 387);
static_assert(offsetof(OBJECT, heading) == 389);
static_assert(offsetof(OBJECT, line) == 391);
static_assert(offsetof(OBJECT, model) == 393);
static_assert(offsetof(OBJECT, modelChoices) == 395);
static_assert(offsetof(OBJECT, blockChoices) == 427);
static_assert(offsetof(OBJECT, pens) == 459);
static_assert(offsetof(OBJECT, brushes) == 539);
static_assert(offsetof(OBJECT, endCut) == 603);
static_assert(offsetof(OBJECT, viewColours) == 605);
static_assert(offsetof(OBJECT, layerFlags) == 614);
static_assert(offsetof(OBJECT, markOffset) == 617);
static_assert(offsetof(OBJECT, markWidth) == 633);
static_assert(offsetof(OBJECT, markHeight) == 637);
static_assert(offsetof(OBJECT, quantity) == 641);
static_assert(offsetof(OBJECT, value) == 645);
static_assert(offsetof(OBJECT, carried) == 653);
static_assert(offsetof(OBJECT, pointValue) == 669);
static_assert(offsetof(OBJECT, bottomCoef) == 677);
static_assert(offsetof(OBJECT, defaultCoef) == 685);
static_assert(offsetof(OBJECT, purchaseCoef) == 693);
static_assert(offsetof(OBJECT, costPrice) == 701);
static_assert(offsetof(OBJECT, adjust) == 717);
static_assert(offsetof(OBJECT, adjustFlags) == 741);
static_assert(offsetof(OBJECT, refPrice) == 747);
static_assert(offsetof(OBJECT, grossPrice) == 755);
static_assert(offsetof(OBJECT, name) == 763);
static_assert(offsetof(OBJECT, baseRef) == 795);
static_assert(offsetof(OBJECT, shownRef) == 827);
static_assert(offsetof(OBJECT, userRef) == 859);
static_assert(offsetof(OBJECT, attrText) == 891);
static_assert(offsetof(OBJECT, attrNumbers) == 907);
static_assert(offsetof(OBJECT, attrNumbers2) == 913);
static_assert(offsetof(OBJECT, drawPoint) == 919);
static_assert(offsetof(OBJECT, drawAngle) == 927);
static_assert(offsetof(OBJECT, price) == 935);
static_assert(offsetof(OBJECT, basePrice) == 943);
static_assert(offsetof(OBJECT, amount) == 951);
static_assert(offsetof(OBJECT, successor) == 955);
static_assert(offsetof(OBJECT, purchasePrice) == 971);
static_assert(offsetof(OBJECT, bindings) == 987);

// Whether the object is a door, a window or a recess.
inline bool IsOpening(const OBJECT* o) {
    return o && IsOpeningKind(o->kind);
}

// The catalogue name of a 16-byte field that may lack its NUL, as a terminated text in out
// (at least 17 bytes). Every reader of such a field goes through here. Returns the length.
int OBJECT_ReadCatalogName(const char* field, char* out);
// Stores a catalogue name or file path in such a field: the file title without folder or
// extension, at most 16 bytes (no NUL when it fills them).
void OBJECT_StoreCatalogName(char* field, const char* name);
// The object's catalogue from the spool (`warn`: the spool tells the user of a missing one),
// with its open file when read on demand (0 when fully loaded); null when it is not there.
CATALOG* OBJECT_UseCatalog(const OBJECT* object, HFILE* file, int warn = 1);
// The object's block record from its catalogue, translated and brought to the catalogue's
// version; 0 without a catalogue or block, or when it cannot be read.
int OBJECT_ReadBlock(const CATALOG* c, const OBJECT* o, BLOCK* b, HFILE file);
// The object's element record from its catalogue; 0 when there is none or it cannot be read.
int OBJECT_ReadElement(const CATALOG* c, const OBJECT* o, ELEMENT* e, HFILE file);

// Topic type of an estimate topic: 1, 2 or 3 (topics outside 0-9 give 1).
ORVEX_EXPORT int TopicTypeFromTopic(int topic);
