// SCENE: one kitchen design held as a single packed record of 17,701 bytes. The same bytes are
// the header of the scene file, so the record is plain data: everything variable in size lives
// in 33 member lists whose 20-byte LIST headers sit inside the record.
//
// Three regions, in order: the saved fields (0 to 11319), the headers of the saved lists 0 to
// 18 and of the transient lists 28 to 32 (11320 to 11799), and the run-time tail (11800 to
// 17700), zeroed whenever a scene is read. The tail holds no native pointer: the configuration
// bindings and the parent scene are reached through one checked link of this module, which
// answers only for the record that made it (a byte copy of a scene has no bindings).
//
// The methods follow the data, in the one block of the folder that defines them, the scene
// theme (engine/model/scene). Inside the block each source that defines methods has one section,
// headed with its path. This header is the header others call such a source by: a source that
// defines only SCENE methods has no header of its own. The estimate, view and edit themes and
// the session layer (engine/api) define no methods of the scene: their operations on it are
// free functions of orvex taking the scene, declared in the header beside the source that
// defines them (engine/model/estimate/<source>.h, engine/model/view/<source>.h,
// engine/model/edit/<source>.h, engine/api/<source>.h).
// tests/support/check_scene_sections.py checks every declaration against the objects that
// define it (`make test` runs it; its --fix moves a declaration to its file).
#pragma once

#include "engine/model/tables/billbook.h"
#include "engine/model/scene/keyword_context.h"
#include "engine/base/date.h"
#include "engine/base/list.h"
#include "engine/base/penbrush.h"
#include "engine/geometry/point3d.h"
#include "engine/draw/cursor.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/enhmetafile.h"

#include <cstddef>
#include <cstdint>

struct TMEM;    // parameter tables of the session (owned by the session layer)
struct SUPLIST; // supplier list of the session
struct OBJECT;  // placed object record
struct OBJECTZONE;
struct GENERIC; // generic record (generic.h)

// Sizes and identity.
constexpr int kSceneSize = 17701;
constexpr uint16_t kSceneMagic = 0xFECC;
constexpr uint16_t kSceneMagicOld = 0xFEDD;
constexpr int kSceneFormat = 7;
constexpr int kSceneDataVersion = 21;
constexpr int kSceneMemberCount = 33;
constexpr int kSceneSavedLists = 19;
constexpr int kSceneTailStart = 11800;
constexpr int kSceneSavedFieldsEnd = 11320; // saved fields are the bytes before this

// Member list numbers by content.
enum SceneMember : int {
    kMemberTexts = 0,
    kMemberObjects = 1,
    kMemberExtraKeyClusters = 2,
    kMemberExtraKeys = 3,
    kMemberExtraBlobClusters = 4,
    kMemberExtraBlobs = 5,
    kMemberCarried6 = 6,
    kMemberLayers2D = 7,
    kMemberLayersEL = 8,
    kMemberLayers3D = 9,
    kMemberGenerics = 10,
    kMemberGenericChoiceClusters = 11,
    kMemberGenericChoices = 12,
    kMemberBytes13 = 13,
    kMemberHeadings = 14,
    kMemberCarried15 = 15,
    kMemberCarried16 = 16,
    kMemberCarried17 = 17,
    kMemberTileLayers = 18,
    kMemberUndoObjects = 19,
    kMemberUndoPathPoints = 20,
    kMemberUndoGenerics = 21,
    kMemberUndoChoiceClusters = 22,
    kMemberUndoChoices = 23,
    kMemberUndoLayers2D = 24,
    kMemberUndoLayersEL = 25,
    kMemberUndoLayers3D = 26,
    kMemberKeywordObjects = 27,
    kMemberRedrawRects = 28,
    kMemberPaths = 29,
    kMemberPathClusters = 30,
    kMemberPathPoints = 31,
    kMemberFileName = 32,
};

// Option word 1 bits.
constexpr uint32_t kSceneAutoDim2D = 0x80000000u;
constexpr uint32_t kSceneAutoDimEL = 0x40000000u;
constexpr uint32_t kSceneGroupHeadings = 0x20000000u;
constexpr uint32_t kSceneOfCatalog = 0x10000000u;
constexpr uint32_t kSceneCursorMode = 0x00008000u;
constexpr uint32_t kSceneShownViewOnly = 0x00000800u;

// Scene state word (options2) bits of the views: the perspective observer placed, the
// elevation observer placed from an object, the full form of the current view mode.
constexpr uint32_t kScenePerspectivePlaced = 0x00000400u;
constexpr uint32_t kSceneElevationPlaced = 0x00000800u;
constexpr uint32_t kSceneFullView = 0x00010000u;

// View drawing flag bits (settings 8 to 16).
constexpr uint32_t kViewSurfaceFlat = 0x00000001u;
constexpr uint32_t kViewSurfaceHidden = 0x00000004u;
constexpr uint32_t kViewNoOutline = 0x00000020u;
constexpr uint32_t kViewShadows = 0x00010000u;
constexpr uint32_t kViewSurfaceTextured = 0x00020000u;

#pragma pack(push, 1)

// A view's grid: origin, three carried doubles, steps, flag word (bit 0 snap).
struct SCENEGRID {
    POINT3D origin;
    double values[3];
    int32_t step[3];
    uint8_t reserved[2];
    int16_t flags;
};

struct ORVEX_API SCENE {
    // ---- saved fields ----
    uint16_t magic;
    int16_t format;
    int32_t creationTime; // seconds since 1970
    int32_t saveTime;
    int32_t updateTime;
    uint8_t reserved16[4];
    int32_t headerSize;
    int16_t compatibility; // a reader refuses a value above 1
    int16_t dataVersion;
    uint32_t options1;
    uint32_t options2;
    uint32_t options3;
    int32_t field40;
    int32_t wallThickness;
    int32_t wallHeight;
    SPEN wallPens[8];
    SBRUSH wallBrushes[8];
    int32_t areaDepth;
    int32_t field200;
    SPEN areaPen;
    SBRUSH areaBrush;
    int32_t textSize;
    SPEN textPen;
    SBRUSH textBrush;
    int32_t arrowSize;
    SPEN arrowPen;
    SBRUSH arrowBrush;
    int32_t coteTextSize;
    int32_t coteSymbolSize;
    SPEN cotePen;
    SBRUSH coteBrush;
    int32_t elevationWidth;
    int32_t elevationSymbolSize;
    SPEN elevationPen;
    SBRUSH elevationBrush;
    int32_t markFontHeight;
    SPEN numberPen;
    SBRUSH numberBrush;
    int32_t groupSize;
    SPEN groupPen;
    SBRUSH groupBrush;
    SPEN symbolPen;
    SBRUSH symbolBrush;
    uint8_t unitRank;
    char unitLabel[6];
    double mmPerUnit;
    char lengthLabel[6];
    char areaLabel[6];
    char volumeLabel[6];
    double lengthFactor; // millimetres per length unit
    double areaFactor;
    double volumeFactor;
    POINT3D room; // width, depth, height
    int32_t zoomCentre[3][2];
    int32_t zoomSecond[3][2];
    int32_t extent[3][2];
    SCENEGRID grids[3];
    uint32_t drawFlags[3]; // plan, elevation, 3D
    int32_t viewColour[3];
    int32_t viewValue[3];
    uint8_t viewBytes[3];
    uint8_t viewPercentA[3];
    uint8_t viewPercentB[3];
    char estimateInternalNumber[32];
    int16_t estimateVersion;
    char estimateNumber[32];
    char userCode[9];
    char ddeIdent[16];
    char languageCode[12];
    DATE_STRUCT acceptanceDate;
    uint8_t deliveryPlanning[14];
    char deliveryComment[32];
    uint8_t installationPlanning[14];
    char installationComment[32];
    int16_t statusRank; // 1 waiting, 2 accepted, 3 refused
    int16_t statusReason;
    int16_t topic;
    char vatNumber[31];
    char company[31];
    char about[62];
    PERSONNAME customer;
    POSTALADDRESS customerAddress;
    char phones[3][21];
    char phoneExts[3][11];
    char fax[21];
    char decisionWeek[7];
    uint8_t reserved1386[31];
    char customerComment[3072];
    uint8_t reserved4489[12];
    DATE_STRUCT validityDate;
    int16_t extraInfoChoices[8];
    char freeTexts[4][31];
    PERSONNAME deliveryContact;
    POSTALADDRESS deliveryAddress;
    char deliveryPhone[21];
    char deliveryExt[11];
    uint8_t billbook[550];
    char email[128];
    char currency[8];
    char currency2[8];
    double currencyRate;
    int32_t promotion[2];
    int16_t vatType;
    int16_t priceDecimals;
    double salesCoefficient;
    double vatCoefficients[3];
    double discountPercent;
    double discountAmount;
    int32_t nextObjectId;
    int32_t currentGeneric; // -1 none
    int32_t currentHeading; // -1 none
    int32_t currentPath;
    uint8_t reserved5658[4];
    int32_t viewMode; // 0 plan, 1 elevation, 2 perspective
    uint8_t reserved5666[60];
    int32_t previousZoomCentre[3][2]; // the zoom window before the last ZoomOnRect2D
    int32_t previousZoomSize[3][2];
    int32_t zoomSetMark[3];   // 1 after ZoomOnRect2D, cleared by SetZoom with mask bit 1
    POINT3D referencePoint;   // the plane that perspective view points are put on
    POINT3D referenceNormal;
    uint8_t savedViewBlock[74];
    OBSERVER savedPerspective;
    OBSERVER savedElevation; // bit 0 of its first word: the three saved copies are valid
    CURSOR cursor1;          // placing square
    CURSOR cursor2;          // reference mark
    int32_t angularCote[2];  // text size, symbol size
    int32_t radiusCote[2];
    int32_t drawMode; // the last draw mode set (0 to 9)
    int32_t elevationFromId;
    int16_t creationDataVersion;
    uint8_t optionByte;
    uint8_t reserved7251[3];
    int32_t lastDrop[3];
    uint8_t reserved7266[2];
    double lastDropAngle; // radians
    int32_t estimateMode;
    // Photo-rendering settings, read from the INI file as "%hd,%hd,%lX,%hd": two lighting
    // percentages (the dimming of a dimmed light and the share of the first sun in the
    // ambient light), the render flag word and one more value.
    int16_t photoLighting[2];
    uint32_t renderFlags; // 0x1000 while the photo or Direct3D renderer draws a final image
    int16_t photoValue;
    double photoDensity; // pixels per millimetre, 0 until read from the INI file
    float photoProgress; // set to 0 by every photo build
    char tempFolder[260];
    uint8_t oldFields[3758]; // cleared when an old data version is read

    // ---- member list headers ----
    LIST savedLists[19]; // lists 0 to 18
    LIST lists28to32[5]; // lists 28 to 32

    // ---- run-time tail ----
    uint32_t bindingsLink; // checked link to the configuration bindings and parent scene
    uint8_t reserved11804[12];
    POSSIBLECUTS possibleCuts;
    int32_t possibleCutsMask;
    int32_t crashMargin; // scene units
    uint8_t undoSnapshot[910];
    LIST lists19to26[8];
    HWND hostWindow;       // the window the scene is shown in, 0 none
    int32_t lastZoomMask;  // of the last GetZoomRect2D
    KEYWORDCONTEXT keywordContext; // the estimate table being expanded (keyword_engine.cpp)
    uint8_t reserved13032[33];
    LIST list27;
    SCENE2D store2D;
    SCENE2D store3D; // holds the live 3D cameras
    uint8_t reserved17689[12];

    // ======== methods defined in the scene theme (engine/model/scene) ========

    // ---- life of a scene, settings and texts (engine/model/scene/scene.cpp) ----
    // Makes the empty run-time parts on a record whose saved fields are in place: both
    // stores, both cursors, the 33 member lists created empty. Allocates nothing.
    void Create();
    // A header copy of another scene with empty lists, current generic 0, created now.
    void CreateFromHeader(const SCENE* other);
    // A header copy linked to the other as its parent, with copies of its generics and generic
    // choices. 0 when they cannot be copied (the scene is then already destroyed).
    int CreateChildScene(SCENE* other);
    void Destroy();
    void Clear();
    // Member list n (0 to 32), null outside; the second form counts from 1.
    LIST* UseMember(int n);
    const LIST* UseMember(int n) const;
    LIST* UseMemberFrom1(int n);
    // Binds the session's configuration; reads the crash margin and, while the photo density
    // is 0, the photo-rendering settings.
    void SetConfig(const char* iniPath, TMEM* tmem, SUPLIST* suplist);
    const char* UseIniPath() const;
    TMEM* UseTmem() const;
    SUPLIST* UseSuplist() const;
    SCENE* UseParent() const;
    // Copies of the 17,701 bytes in global memory; RestoreHeader puts back the saved fields
    // only (the list headers and the run-time tail of the live scene stay) and frees the block.
    uint32_t DuplicateHeader() const;
    void RestoreHeader(uint32_t block);
    // Settings and texts.
    char* GetSettingText(int index, char* buffer, int size) const;
    int SetSettingFromText(int index, const char* text);
    const char* UseText(int i) const;
    int GetText(int i, LSCHAR* out) const;
    int SetText(int i, const char* text);
    int GetCustomInfo(int i, const char* key, LSCHAR* out) const;
    int SetCustomInfo(int i, const char* key, const char* value);
    // Edits text 0 in the text dialog; OK stores it. The dialog's result.
    int DlgComment(uint32_t parentWindow);
    void SetMeasureUnit(int rank);
    int32_t MMToSceneUnit(double mm) const;
    int32_t MMTextToSceneUnit(const char* text) const;
    char* GetTitle(char* buffer, int size) const;
    char* GetContremarque(char* buffer, int size) const;
    char* GetUserName(char* buffer, int size) const;
    void CheckAcceptanceDate();
    char* GetFileName(char* buffer, int size) const;
    int SetFileName(const char* path);
    void InitExtraInfoChoices();

    // ---- settings of the configuration INI (engine/model/scene/scene_settings.cpp) ----
    // Every [Scene] key and the render keys of [Veltura], as a new scene reads them.
    void ReadSettings();
    void ReadRoomSizeSetting();
    // Default lengths of new objects, grids, and the 3D camera's eye height and stereo step.
    void ReadLengthSettings();
    void ReadRenderSettings();
    // One length, or the first two comma-separated lengths, of a text in millimetres.
    void ReadLengthSetting(const char* text, int32_t* out) const;
    void ReadLengthPairSetting(const char* text, int32_t* first, int32_t* second) const;
    // Writes one [Scene] key (SceneSettingKey) only when the text differs from the stored one;
    // 1 when nothing had to be written.
    int WriteSetting(int key, const char* text);
    int SaveSetting(int key);
    void SetCurrency(const char* code);

    // ---- scene file: new, write, read (engine/model/scene/scene_file.cpp) ----
    // Makes this record a new scene bound to the INI file and parameter tables; 1.
    int New(const char* iniPath, TMEM* tmem);
    // Writes the scene file through a temporary file renamed over the target: 0, 2005, 2008.
    // 0 once renamed, with last error ERROR_WRITE_FAULT when the folder's flush then failed
    // (the file is the new one but may not have reached the disk yet).
    int WriteFile(const char* path);
    // The lists and metafile bits after the header; 1 when all was written.
    int Write(HFILE file);
    // Reads a scene file into an unused record: 0 or an error code (2002 to 2013).
    int Load(const char* path);
    // The 17,701 header bytes of a current file (magic 0xFECC, format 7 or more); 1 or 0.
    static int ReadHeaderFromFile(void* buffer, const char* path);
    // "%08X_%04s_%02d.scn" in the folder (none: the engine's own folder).
    char* BuildFileName(const char* folder, char* buffer, int size) const;
    int ReadLists(HFILE file);
    int ReadMetafiles(HFILE file);
    int WriteMetafiles(HFILE file);
    void DeleteMetafiles();
    int RecreateLists();

    // ---- scene file: older formats (engine/model/scene/scene_migrate.cpp) ----
    // Sizes of the older header (file formats 4 to 6), of its optional estimate block and of
    // one billbook line.
    static constexpr int kOldHeaderSize = 3660;
    static constexpr int kOldEstimateBlockSize = 4259;
    static constexpr int kBillbookLineSize = 55;
    // First step on an old header in place: old data versions keep their view centres in
    // 16-bit fields, which move to their 32-bit places.
    static void PrepareOldHeader(uint8_t* oldHeader);
    // A 4,259-byte estimate block with the estimate defaults of a new scene.
    static void InitOldEstimateBlock(uint8_t* block);
    // Builds this record from an old header, its estimate block and billbook lines (lineCount
    // lines of 55 bytes, at most ten are used; lines may be null when lineCount is 0).
    void ConvertOldHeader(const uint8_t* oldHeader, const uint8_t* estimateBlock,
                          const uint8_t* billbookLines, int lineCount);
    // Widens the items of older record sizes right after lists 0 to 18 were read. 1, or 0
    // when memory runs out or an item size does not fit the data version.
    int MigrateListItems();
    // Repairs and data-version migrations once everything was read; leaves format 7, data
    // version 21, compatibility level 1. 0, 2002 when the extra data do not hold together
    // (nothing is migrated then), 2003 when memory runs out.
    int MigrateByDataVersion();
    // Mends the cluster descriptors of the generic choices.
    void RepairGenericChoices();
    // Fills a current generic record from a 128-byte one of an older file.
    static void ConvertOldGeneric(GENERIC* target, const void* oldRecord);

    // ---- save variants, catalogue scenes (engine/model/scene/scene_save.cpp) ----
    // Stores every object's finishes as text in its extra data, then writes the file: 0 or
    // an error code.
    int SetForSaveAndSave(const char* path);
    // Saves with every object's point value and three coefficients at 1.0; the object list in
    // memory is put back whatever the result. The save's result.
    int SaveWithoutPrices(const char* path);
    // Reads the catalogue's own scene file into this unused record, else makes a new scene
    // with a generic on the catalogue; the scene is marked as a catalogue's scene. 0.
    int LoadCatalogScene(const char* catalogName, const char* iniPath);
    // Writes the scene as the catalogue's own scene file: the save's result.
    int SaveCatalogScene(const char* catalogName);

    // ---- the scene as a script text (engine/model/scene/scene_script.cpp) ----
    // Writes the scene's catalogued objects as a block script; 1.
    int GenerateScript(LSCHAR* out, int markAll, int turnHalf);

    // ---- object extra data (engine/model/scene/scene_extra.cpp) ----
    int SetObjectExtraData(int rank, int key, const void* data, int length);
    void* UseObjectExtraData(int rank, int key, int32_t* length) const;
    int HasObjectExtraData(int rank, int key) const;
    int RemoveObjectExtraData(int rank);
    int CopyObjectExtraDataTo(int rank, SCENE* target) const;
    int FindObjectWithSameExtraData(int rank, int key) const;
    const char* UseObjectComment(int rank, int key) const;
    // The comments under keys 1 to 4, each as UseObjectComment gives it, the object's keys read
    // once (a merge compares them for every object it meets).
    void UseObjectComments(int rank, const char* (&texts)[4]) const;
    int SetObjectComment(int rank, int key, const char* text);

    // ---- object lookup (engine/model/scene/scene_lookup.cpp) ----
    int GetObjectNb() const { return savedLists[kMemberObjects].count; }
    OBJECT* UseObject(int rank) const;
    int GetObjectRankFromOrder(int32_t order) const;
    int GetObjectRankFromId(int32_t id) const;
    int32_t GetObjectIdFromRank(int rank) const;
    int32_t GetObjectIdFromOrder(int32_t order) const;
    OBJECT* UseObjectFromOrder(int32_t order) const;
    OBJECT* UseObjectFromId(int32_t id) const;
    OBJECT* UseObjectParent(int rank) const;
    OBJECT* UseObjectParent(const OBJECT* object) const;
    OBJECT* UseObjectHost(int rank) const;
    OBJECT* UseObjectHost(const OBJECT* object) const;
    int GetObjectHostOrParentRank(int rank) const;
    void* UseObjectGeneric(int rank) const;
    void* UseObjectHeading(int rank) const;
    int IsObjectSelected(int rank, uint32_t mask) const;
    int IsObjectDescendantOf(int rank, int ancestorRank) const;
    int GetConstituantParent(int rank, int32_t* outRank) const;
    int IsObjectRecursivelyAbsent(int rank) const;
    int GetObjectByNumber(int32_t number) const;
    int GetObjectRankFromReference(const char* reference) const;
    int GetPreviousObject(int32_t order) const;
    int32_t GetObjectTopBottom(int rank, int32_t* top, int32_t* bottom) const;
    int IsObjectInView(int rank) const;
    int IsObjectInZones(int rank, const OBJECTZONE* zones, int count) const;
    int IsObjectAgainstWall(int rank, int wallRank, int32_t maxDistance) const;
    int GetObjectsAgainstWall(int wallRank, int32_t maxDistance, LSLONG* out) const;
    int32_t GetWallOfObject(int rank, int32_t maxDistance) const;
    int IsObjectPathAScenePath(int rank) const;
    int IsObjectListable(const LSRANKNB* list, int position) const;
    int CountObjectsOfKind(int kind) const;
    int CountCommonNumberingObjects() const;

    // ---- object hierarchy (engine/model/scene/scene_hierarchy.cpp) ----
    // Lookups: ranks in, a rank or -1 out. Every climb and walk takes at most as many steps as
    // there are objects, so links read from a file that loop still end.
    // 1 when b is a constituent of a, directly or through constituents.
    int IsObjectConstituentOf(int a, int b) const;
    // Appends the ranks of the parents of a constituent, nearest first; 0 when an append fails.
    int GetObjectsOverComp(int rank, LSLONG* out) const;
    // The topmost object reached by climbing parent orders (constituent or group links).
    int GetObjectHigherGroup(int rank) const;
    // For a hosted object the topmost parent; an object without host is returned unchanged.
    int GetObjectRootConstituent(int rank) const;
    // Climbs through the objects over (parent of a constituent, else host) to the one the level
    // code names: -6 a stop flag or a host, -7 numbered, -8 own estimate line, -9 with a
    // heading; -2 to -5 the same from the next object up; any other code the top.
    int GetObjectOver(int rank, int code) const;
    int GetObjectOverEx(int rank, int code, int layerGroup, int ownLineOnly) const;
    int GetObjectOverLevel(int rank, int n) const;
    int GetObjectOverLevelInRankNbList(int rank, int n, const LSRANKNB* list) const;
    int GetObjectOverTopInRankNbList(int rank, int code, const LSRANKNB* list) const;
    int GetObjectOverInRankNbList(int rank, const LSRANKNB* list) const;
    int GetObjectConstituentDepth(int rank) const;
    int GetObjectOverDepth(int rank) const;
    // Listings. The constituents of an object are the contiguous run after it; appends their
    // ranks in list order. 1, or 0 when an append fails.
    int GetObjectComponentList(int rank, LSLONG* out, int recursive, int withHidden,
                               int presentOnly) const;
    int CountObjectComponents(int rank, int recursive, int withHidden) const;
    // The objects after it that it hosts; clears its hosts-objects bit when there are none.
    int GetObjectHostedList(int rank, LSLONG* out, int recursive, int all, int presentOnly);
    // The block call that built a constituent, copied from its parent's call list; 0 when the
    // call index is out of range.
    int GetConstituentCall(int rank, struct COMPONENT* out) const;
    // Recomputes the absence of an object and spreads it; 1 when its presence changed.
    int UpdateObjectAbsence(int rank);
    // The object's rectangle in the current view (empty: INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    // 1 when not empty.
    int GetObjectRect2D(int rank, struct RECT2D* out, int withEntries, int withMark) const;
    // The text path of the groups that hold the object, outermost first, joined by '\'.
    int GetObjectGroupPath(int rank, char* text, int capacity, int numbers) const;

    // ---- object marks, labels, layers, state (engine/model/scene/object_marks.cpp) ----
    // State word: sets (on) or clears the bits; nothing for a negative or unknown rank.
    void SetObjectState(int rank, uint32_t bits, int on);
    // Selects one object (rank -1: none) as the active one, clearing the others' selection
    // unless toggling; factorB spreads the bit to the objects of the factorisation. The number
    // of selected objects.
    int SelectSingleObject(int rank, int toggle, int factorA, int factorB);
    // The mark text (out: size bytes, cut to fit); its length, 0 when the object has none.
    int GetObjectMarkText(int rank, char* text, int size);
    // The mark in view 0 (plan) or 1 (elevation): text (null: the cached size is used), the
    // rotated rectangle's corner, its size (x width, y height) and angle. 0 when there is none.
    int GetObjectMarkGeometry(int rank, char* text, int textSize, POINT2D* corner, POINT2D* size,
                              double* angle, int view);
    // Draws the mark's rotated rectangle in the current view moved by (dx, dy); 0 without mark.
    int DrawObjectMarkFrame(int rank, int32_t dx, int32_t dy, HDC dc);
    // 1 when the point lies strictly inside the object's mark in view 0 or 1.
    int IsPointInObjectMark(int rank, const POINT2D* point, unsigned char view);
    // The descriptive label and the fixed-column list line (out: size bytes, cut to fit).
    int BuildObjectText1(int rank, char* out, int size);
    int BuildObjectText2(int rank, char* out, int size);
    // Rectangles, outline and centres of an object in a view.
    int GetObjectRect2DInView(int rank, RECT2D* out, int view);
    int GetObjectOutlineInView(int rank, LIST* points, int mode);
    int GetObjectCenterPoint(int rank, POINT3D* out);
    int GetObjectCenter2D(int rank, POINT2D* out);
    // The key by which pointed objects are ordered.
    int32_t GetObjectPickDepth(int rank, const POINT2D* point);
    // Layers: 1 when anything changed; SetObjectLayer (layer -1 keeps it) applies recursively.
    int ApplyObjectLayers(int rank, int recurse);
    void SetObjectLayer(int rank, int layer);
    // Copies the object's state and colours into its entries of both stores.
    void UpdateObjectEntriesState(int rank);
    // Puts the object's rank at its place in the plan store's draw order.
    void SortObjectInDrawOrder(int rank);
    // The list of rectangles to redraw.
    void ClearInvalidRects();
    void InvalidateObject(int rank);
    void InvalidateObjectMark(int rank);
    // Absence: removal by choice (0x80000) and absence through the parent (0x100000).
    int ToggleObjectAbsence(int rank, uint32_t bits, int on, int recheck);
    void SetObjectPresent(int rank, int present);
    void RefreshObjectAfterAbsence(int rank, int recheck);
    // The layer settings applied to every object, hosts first.
    void UpdateAllObjectsLayers();

    // ---- geometry for building entries (engine/model/scene/object_build_geometry.cpp) ----
    // The object's geometry for building its entries (every out may be null; the point lists,
    // when both are given, receive its path points at its altitude).
    void GetObjectBuildGeometry(int rank, const char* text, POINT3D* size, POINT3D* position,
                                double* az, double* ax, double* ay, double* ratio,
                                uint32_t* partsFlags, LIST* points2D, LIST* points3D);
    // The points of the first primitive of the object's plan entry when it is a polygon or a
    // polyline, with their count; null and 0 otherwise.
    POINT2D* UseObjectPlanPoints(int rank, int32_t* count) const;
    // Whether the object's path points share one altitude.
    int IsObjectPathFlat(int rank) const;

    // ---- flags of an object's rebuild (engine/model/scene/object_rebuild.cpp) ----
    // Update flags of orvex::UpdateObject (engine/model/edit/object_update.h) and of the
    // services' UpdateObject (engine/model/scene/object_rebuild.h), or-ed with the object's
    // pending flags.
    static constexpr uint32_t kUpdateNoRedraw = 0x1;
    static constexpr uint32_t kUpdatePutOnHost = 0x2;
    static constexpr uint32_t kUpdateHostWall = 0x4;
    static constexpr uint32_t kUpdateHostWallAgain = 0x8;
    static constexpr uint32_t kUpdateLayers = 0x10;
    static constexpr uint32_t kUpdateDrawOrder = 0x20;
    static constexpr uint32_t kUpdateKeepGeometry = 0x40;
    static constexpr uint32_t kUpdatePrice = 0x80;
    static constexpr uint32_t kUpdateHosted = 0x100;
    static constexpr uint32_t kUpdateHostedCotes = 0x200;
    static constexpr uint32_t kUpdateByOrder = 0x400;
    static constexpr uint32_t kUpdateNoJoins = 0x1000;
    static constexpr uint32_t kUpdateConstituents = 0x2000;
    static constexpr uint32_t kUpdatePriceWithLinked = 0x4000;

    // ---- removal, numbering and joins (engine/model/scene/object_remove.cpp) ----
    // Makes room for (inserted 1) or closes the gap of (0) the object's number in its class.
    void ShiftObjectNumbers(int rank, int inserted);
    // Gives the object a new number, shifting the numbered objects between old and new.
    void SetObjectNumber(int rank, int number);
    // Deleting as the user sees it: the object stays in the list, hidden, its id complemented.
    void MarkObjectDeleted(int rank);
    // The objects of ranks (ascending, once each) deleted from the last one down, as that many
    // MarkObjectDeleted calls leave them, the numbers of their classes closed in one pass.
    void MarkObjectsDeleted(const int32_t* ranks, int n);
    void UndeleteObject(int rank);
    // Drops the object's extra data and metafile and shifts every order and link above it.
    void UnlinkObjectBeforeRemove(int rank);
    // Takes the object out for good: entries of both stores, links, record. 1 when everything
    // was removed in step; 0 for a bad rank (nothing changes) or when a view store refused its
    // entry (the record, links and extra data are removed all the same).
    int RemoveObject(int rank);
    // Re-checks the joins of a wall at both ends and looks for new ones.
    void UpdateWallJoins(int rank);
    // 1 when the two walls meet at a corner (changed: a link or a cut angle changed), 0 when
    // they are parallel or no corners meet.
    int JoinWalls(int rankA, int rankB, int* changed);
    // Joins a plan article with every plan article whose front line crosses its own.
    void JoinLinearPieceEnds(int rank);

    // ---- objects from a catalogue (engine/model/scene/object_catalog_init.cpp) ----
    // Filling a record from a catalogue before it enters the scene, in the scene's unit and
    // with its defaults. 1, or 0 when the catalogue, item or reference cannot be had.
    int InitObjectFromCatalog(OBJECT* object, const char* catalogName, int16_t category,
                              int16_t block, int16_t element);
    int InitObjectFromReference(OBJECT* object, const char* catalogName, const char* reference,
                                int handing, int width, int depth, int height, int x, int y,
                                int altitude, int altitudeType, double angleDegrees, int open);
    int InitObjectFromCatalogRank(OBJECT* object, const char* catalogName, int elementRank,
                                  int open);
    void ApplyObjectSceneDefaults(OBJECT* object);

    // ---- geometry helpers (engine/model/scene/object_helpers.cpp) ----
    int FitObjectToPath(int rank, LIST* gaps, int apply);
    int SetObjectWidthFromHost(OBJECT* object);
    // Level scale and altitude offset of dimensions hosted by an object.
    void GetHostScaleAndOffset(const OBJECT* host, double* scale, double* offset) const;
    // The scaled value of an object (its depth, or height when the depth is 0, when length is
    // -1) and its setter.
    double GetObjectScaledValue(const OBJECT* object, double length) const;
    void SetObjectScaledValue(OBJECT* object, double value) const;
    // Fits the object to its own path with a scratch list of gaps.
    int FitObjectToPathSegment(long rank);
    // Scale and offset through which a dimension-like object turns a length into the value it
    // shows: its own factor, or its host's when it has no height.
    void GetObjectScaleAndOffset(const OBJECT* object, double* scale, double* offset) const;
    // Stores the items of a list as the object's point list (extra data key 6); 1, or 0.
    int SetObjectPointList(int32_t rank, LIST* list);
    // Appends the object's point list to a list of the same item size; 1, or 0 when it has none
    // or its size does not fit the list's items.
    int GetObjectPointList(int32_t rank, LIST* list);
    // The shortest gap along a direction between the plan outlines of two objects (each with
    // its constituents): the nearest point on each and the edge found; 1 when any was found.
    int FindSlidingGap(int32_t rank, int32_t otherRank, double angle, POINT2D* onObject,
                       POINT2D* onOther, int* edge);
    // The two points a sliding constituent (component flag 0x20) moves between, relative to
    // its put position; 1, or 0 when it does not slide.
    int GetSlideEndPoints(int32_t rank, POINT3D* ends);
    // The object's put position at an end along the elevation line of the 3D store.
    int GetObjectElevationPos(int32_t rank, int end);
    // The two segments (p1-p2 level, p3-p4 upright) that mark the object in an elevation.
    void GetObjectElevationStrip(int32_t rank, POINT2D* p1, POINT2D* p2, POINT2D* p3, POINT2D* p4);
    // Rank of the supplier the object belongs to in the scene's supplier list; -1 when none.
    int GetObjectSupplierIndex(int32_t rank) const;

    // ---- stored object paths (engine/model/scene/object_path_store.cpp) ----
    // The path points (extra data key 0) of an object and their count; null and 0 without.
    POINT3D* UseObjectPath(int rank, int32_t* count) const;
    // The object's path points (key 0) as a copy into the emptied list; the same without the
    // circle-arc control points.
    int GetObjectPath(int rank, LIST* list) const;
    int GetObjectPathVertices(int rank, LIST* list) const;
    // Ranks of the objects whose extra data of the key has the same bytes; 0 when memory fails.
    int FindObjectsWithSameExtraData(int rank, int key, int sameKind, LSLONG* ranks) const;

    // ---- cut choices of an object (engine/model/scene/object_cuts.cpp) ----
    // Cut choices of an object (two records, cut kind 255 when none); 1 when it has one.
    int GetObjectStdCuts(int rank, struct BLOCKCHOICE* cuts, int standardOnly) const;

    // ---- scene paths (engine/model/scene/scene_paths.cpp) ----
    // The store: list 29 one OUTLINE per path, lists 30 and 31 the points (one cluster per
    // path). There is always at least one path; -2 names the current path, -1 all paths.
    int NewPath();
    int NewPathWithFlags(int16_t flags, uint8_t code);
    int AddPathUnique(const POINT3D* points, int count);
    int ClearPath(int32_t path);
    int RemovePath(int32_t path);
    int NbPath() const;
    int PathNbPoint(int32_t path) const;
    // One point of a path (-2 current); null out of range. Inside the engine only.
    ORVEX_INTERNAL POINT3D* UsePathPoint(int32_t path, int32_t point) const;
    int GetPathPoints(int32_t path, LIST* out) const;
    int GetPathVertices(int32_t path, LIST* out) const;
    int GetPathWithHoles(int32_t path, LIST* out) const;
    int SetPathPoints(int32_t path, const POINT3D* points, int count);
    int SetPathPointsFromList(int32_t path, const LIST* points);
    int SplitPath(int32_t path, int32_t point);
    int ReversePath(int32_t path);
    int ShiftPathStart(int32_t path, int k);
    int PathMoveUp(int32_t path, int32_t dz);
    int32_t GetSolderablePath(int32_t path, int32_t point) const;
    int32_t SolderPathes(int32_t a, int32_t b, int32_t c);
    int SavePathes(TLIST<struct OUTLINE>* records, struct VLSPOINT3D* points) const;
    int RestorePathes(const TLIST<struct OUTLINE>* records, const struct VLSPOINT3D* points);
    int ExchangePathes(TLIST<struct OUTLINE>* records, struct VLSPOINT3D* points);
    int AddPath(const void* header, const POINT3D* points, int count);
    int RemovePathes(int32_t first, int count);
    // Points of path n (-2 the current path) and their count; null and 0 out of range. The
    // pointer is valid until the store changes; outside the engine use GetPathPoints.
    ORVEX_INTERNAL POINT3D* UsePath(int path, int32_t* count) const;
    // The first path other than skip holding the same ring of points; -1 for none.
    int FindSamePath(const POINT3D* points, int count, int skip) const;
    // Points of a path.
    int AddPointInPath(int32_t path, const POINT3D& point);
    int AddPlanPointInPath(int32_t path, const POINT3D& point);
    int AddElevationPointInPath(int32_t path, int32_t abscissa, int32_t height);
    int InsertPointInPath(int32_t path, const POINT3D& point, int32_t position);
    int InsertPointsInPath(int32_t path, const POINT3D* points, int n, int32_t position);
    int PutPointInPath(int32_t path, const POINT3D& point, int32_t index);
    int GetPointInPath(int32_t path, POINT3D* out, int32_t index) const;
    int RemovePointInPath(int32_t path, int32_t index);
    int RemoveSelPointsInPath(int32_t path);
    // Selection and property bits (high byte of a point's flags: 1 selected, 2 arc control
    // point, 4 made by arc expansion, 8 tangent).
    int PathPointSetFlags(int32_t path, int32_t point, int set, uint8_t bits);
    int SelPointInPath(int32_t path, int32_t point, int set);
    int PathSelectedPointsSetFlags(int32_t path, int set, uint8_t bits);
    int PathIsPointWithFlags(int32_t path, int32_t point, uint8_t bits) const;
    int IsPathPointSelected(int32_t path, int32_t point) const;
    int32_t GetPathFirstSelectedPoint(int32_t path) const;
    int PathNbSelPoint(int32_t path) const;
    int NbSelPath() const;
    int32_t GetFirstSelPath() const;
    int SelPointPathInRect2D(int32_t path, const struct RECT2D* rect, int set, int countOnly);
    // Navigation (a looped path is walked over its distinct vertices).
    int32_t PathNextPoint(int32_t path, int32_t i) const;
    int32_t PathGetNextPoint(int32_t path, int32_t i) const;
    int32_t PathPrevPoint(int32_t path, int32_t i, int flag) const;
    int32_t PathGetPrevPoint(int32_t path, int32_t i) const;
    // Queries.
    int IsPathLooped(int32_t path);
    int IsPathLevel(int32_t path) const;
    int IsPathInElevationPlan(int32_t path) const;
    int IsPathInPath(int32_t a, int32_t b) const;
    int32_t GetLargestPath() const;
    int IsPathOkForObject(int32_t path, OBJECT* object);
    int32_t GetOutermostPath(int32_t path) const;
    int IsPathInAnother(int32_t path) const;
    int GetSynchroPathPoint3D(const POINT2D* point, int32_t* pathOut, int32_t* pointOut,
                              POINT2D* projected, POINT3D* point3D, double* angle,
                              int32_t tolerance, int view) const;
    int GetSyncPathSelPoint(int32_t path, const POINT2D* point, int32_t* pointOut,
                            int32_t tolerance, int view) const;
    // The clipboard text of a path's points.
    int CopyPathPointsInClipBoard(int32_t path, HWND window);

    // ---- view queries the editing needs (engine/model/scene/view_queries.cpp) ----
    // The normal of the current view's plane: (0, 0, 1) in plan, the horizontal normal of the
    // elevation frame in elevation, null in perspective. The vector is the calling thread's
    // own and is overwritten by the next call.
    const double* GetNormalOfViewMode() const;
    // The 3D point behind a view point: (x, y, height) in plan, through the elevation camera in
    // elevation, through the perspective camera onto the plane at that height in perspective.
    // 0 and out untouched when the view gives no such point.
    int Point3DFromPoint2D(POINT3D* out, const POINT2D* in, long height) const;

    // ---- the active object and selection (engine/model/scene/selection.cpp) ----
    // The active object's rank and order; -1 when there is none.
    int GetActiveObject() const;
    int32_t GetActiveObjectOrder() const;
    // Selection: state bits used as masks; an object belongs to a mask when it has one of its
    // bits. Counting and finding.
    int GetSelectionNb(uint32_t mask) const;
    int GetBiSelectionNb(uint32_t mask1, uint32_t mask2) const;
    int GetSelOpenInfo(uint32_t mask, int* closed, int* open) const;
    int GetSelectedObject(uint32_t mask, int32_t n) const;
    int GetSelectionCommonKind(int mask) const;
    int GetObjectToPutFromSelRank(int32_t n) const;
    int GetSelectionIdList(uint32_t mask, LIST* ids) const;
    // Setting and clearing.
    int SelectSelection(uint32_t mask, uint32_t bits, int set);
    int InvertSelection(uint32_t bits);
    int SetObjectsStateBits(int bits, const int* ranks, int n, int set);
    int SelectIdList(int mask, const LIST* ids);
    int SelectObjectsInRect2D(uint32_t mask, const struct RECT2D* rect, int set, int use3D,
                              int countOnly);
    int SelectObjectsInRect2D(const struct RECT2D* rect, int use3D, int add);
    int SelectObjectsByAltitude(int mask, int bottom, int top, int set);
    int MarkLinearsOfOutlineType(int outlineType, int mask, int bits, int set);
    int CombineSelectionMasks(int mask1, int mask2, int bits);
    int MarkObjectsLike(int bits, const OBJECT* model, int criteria, int stateMask, int set);
    // Sets (set 1) or clears bits on the objects hosted by that order, with their own hosted
    // objects and constituents; the number of objects reached.
    int MarkHostedObjects(int32_t order, uint32_t bits, int set);
    // Sets or clears bits on every object; the number of objects changed.
    int SelectAllObjects(uint32_t bits, int set);
    // Dependants: the objects whose parent or host is an order, and theirs.
    int MarkConstituents(int order, int bits, int set, int recursive);
    int MarkDependants(int order, int bits, int set, int skipHidden);
    int MarkMaskAndDependants(int mask, int bits, int set, int skipHidden);
    int MarkSelectionAndDependants(int mask, int bits, int set);
    int MarkSelectionKeepingDependants(int mask, int bits, int keepMask);
    int MarkSelectionAndShownDependants(int mask, int bits);
    int MarkSelectionAndConstituents(int mask, int bits, int set);
    int CollectDependants(int order, int recursive, LIST* ranks) const;
    int CollectMaskAndDependants(int mask, int withDependants, LIST* ranks) const;
    // Geometry of a selection.
    int GetMaskRect2D(int mask, struct RECT2D* out, int store) const;
    int GetSelectionCentre(int mask, POINT3D* out, int store) const;
    int GetTilesAlongSegment(const POINT2D* a, const POINT2D* b, int low, int high,
                             LIST* ranks) const;
    int IsPointInSelection(uint32_t mask, const POINT2D* point, unsigned short use3D) const;
    // Selection extents that the groups take.
    int GetSelectionRect2D(uint32_t mask, struct RECT2D* out, int32_t store) const;
    int32_t GetSelectionTop(uint32_t mask) const;
    int32_t GetSelectionBottom(uint32_t mask) const;
    // Asks whether to act on the selected objects only: 6 yes, 7 no, 2 cancel; 7 without
    // asking when the mask holds no object.
    int ActionOnSelOnly(uint32_t mask, HINSTANCE module, unsigned short titleId) const;

    // ---- grouped quantities (engine/model/scene/object_quantities.cpp) ----
    int UpdateGroupedQuantities(int rank);
    int UpdateGroupedQuantitiesFor(int rank);
    int UpdateBarQuantities(int rank);
    void SetObjectNbPointsFromAmount(OBJECT* object);
    // Packs and surfaces of the objects sold by packs (rank, or -1 for all); 1 when computed.
    int UpdatePackQuantities(int rank);
    // The first object after rank whose parent is it and whose call index is 0, or -1.
    int GetNextMainConstituent(int rank) const;

    // ---- finishes kept as text (engine/model/scene/object_finishes_text.cpp) ----
    // Finishes as text (key 7) before saving, and back after loading.
    int StoreObjectsFinishesText();
    int RestoreObjectsFinishesText();

    // ---- finishes of one object (engine/model/scene/scene_object_finishes.cpp) ----
    // A finish list text (the choice position of each configuration line, comma-separated)
    // applied line by line, then price, colours and decor brought up to date; 0 for a rank out
    // of range.
    int SetObjectFinishes(long rank, const char* finishes);
    // Line `line` of a copy set to position `finish` (with the catalogue's cascade), the copy's
    // configuration texts written into the two buffers of `size` bytes each, and applied to the
    // object when modify is non-zero. 0 for a rank out of range.
    int ModifyObjectFinishLine(long rank, char* finishTypes, char* finishes, int size, int line,
                               int finish, int modify);

    // ---- object comments (engine/model/scene/object_comments.cpp) ----
    // Object comments (slots 1 fitter, 2 customer, 3 supplier, 4 description, 10 XML).
    // UseObjectComment and SetObjectComment are declared with the extra data above.
    int GetObjectComment(long rank, unsigned char slot, LIST* text) const;
    int ShowObjectComment(long rank, unsigned char slot, HWND window) const;
    int SetObjectCommentFromWindow(long rank, unsigned char slot, HWND window);
    int SetObjectCustomInfo(long rank, unsigned char slot, const char* key, const char* value);
    int GetObjectCustomInfo(long rank, unsigned char slot, const char* key, LIST* text) const;
    int AddObjectFinishLine(long rank, int type, int option, int choice, LIST* text);
    int AddObjectFinishLines(long rank, const int16_t* model, const LSSHORT* modelOptions,
                             const LSSHORT* modelChoices, const LSSHORT* blockOptions,
                             const LSSHORT* blockChoices, LIST* text);
    int GetObjectOwnFinishes(long rank, int16_t* model, LSSHORT* modelOptions,
                             LSSHORT* modelChoices, LSSHORT* blockOptions, LSSHORT* blockChoices);
    int GetObjectFinishesDescription(long rank, LIST* text);
    int GetObjectBuiltDescription(long rank, LSCHAR* text, unsigned short parts);

    // ---- generics (engine/model/scene/generic.cpp) ----
    // The generic's own name when not empty, else its built name; name holds at least 64
    // bytes. 0 for an index outside the generic list.
    int GetGenericName(int generic, char* name) const;
    // The grouped-heading mapping of a generic line (1 when the pair is valid) and whether an
    // object naming the generic uses a choice item's choice.
    int ResolveGroupedGenericLine(int* generic, int* line) const;
    int IsGenericChoiceUsed(int generic, const struct GENERICCHOICE* item) const;
    // The generic's model rank and its choice items as four lists (model options and choices
    // from the model lines, block options and choices from the block lines); the generic is
    // refreshed first when its catalogue's load state changed. 0 for an index out of range.
    int GetGenericFinishes(long generic, short* model, LSSHORT* modelOptions,
                           LSSHORT* modelChoices, LSSHORT* blockOptions, LSSHORT* blockChoices);
    // The name and code shown for a generic without a name of its own: the model's (or the
    // catalogue's) translated name and code, numbered " 2", " 3" ... after the first generic of
    // the same catalogue and model. name holds 31 bytes, code at least 16; either may be null.
    void BuildGenericNameAndCode(long generic, char* name, char* code) const;
    // Stores the name (30 characters at most), or empties it when it equals the built name.
    int SetGenericName(int generic, const char* name);
    // The generic's catalogue name, null for an index out of range.
    const char* GetGenericCatalogName(int generic) const;
    // The heading's generic when it lies in the generic list, else -1 (null).
    int GetGenericOfHeading(long heading) const;
    GENERIC* UseHeadingGeneric(long heading) const;
    // The generic to use for a catalogue and model: the last with that model, else the last
    // default of the catalogue, else its last generic; -1 none.
    int FindGenericForCatalog(const char* catalogName, int model) const;
    int IsGenericUsed(int generic) const;
    // The distinct generics named by the listed objects, in order of first appearance.
    int GetGenericsForObjects(const LSRANKNB* objects, LSSHORT* out) const;
    void SetDefaultGeneric(int generic);
    // The catalogue a new generic is made on, from the [Scene] keys of the INI file, the
    // language and the catalogue list; written to the record's catalogue name.
    static void GetDefaultCatalogName(GENERIC* record, const char* iniPath, int topic);
    static void WriteCurrentCatalog(const GENERIC* record, const char* iniPath, int topic);
    // A generic on the catalogue, without model and finishes, made its catalogue's default;
    // returns its index (-1 when it could not be added).
    int AppendGeneric(const char* catalogName);
    // Inserts a generic at index (-1 the end) and shifts every reference to the generics at or
    // after it. Lists may be null. 1, 0 when the lists cannot grow.
    int InsertGeneric(int index, const char* name, const char* catalogName, int model,
                      const LSSHORT* modelOptions, const LSSHORT* modelChoices,
                      const LSSHORT* blockOptions, const LSSHORT* blockChoices);
    // Rebuilds the generic's record and choice items from its catalogue (name and catalogue
    // name null keep the stored ones); with applyHeights, objects follow a changed height.
    // 1; 0 when the index is out of range or the catalogue cannot be had.
    int SetGeneric(int generic, const char* name, const char* catalogName, int model,
                   const LSSHORT* modelOptions, const LSSHORT* modelChoices,
                   const LSSHORT* blockOptions, const LSSHORT* blockChoices, int applyHeights);
    void RemoveGenericRecord(int generic);
    // Removes the generic and fixes the current generic, the objects' generics and headings.
    void DeleteGeneric(int generic);
    void RemoveUnusedGenerics(const char* catalogName);
    void RemoveGenericsOfMissingCatalogs();
    // Finds the model and every choice again by code; 0 without catalogue.
    int RebuildGenericFromCodes(int generic);
    void RefreshGenericIfReloaded(int generic);
    void RebuildAllGenerics();
    // The index in the other scene of a generic equal to this one (record and choice items),
    // appended there as a copy when there is none; -1 when it cannot be.
    int CopyGenericTo(int generic, SCENE* other) const;
    int GetGenericModelChoice(int generic, const OBJECT* object, int finishType) const;
    int GetGenericBlockChoice(int generic, const OBJECT* object, int finishType, char kind,
                              short line) const;
    int HasGenericChoice(int generic, int originMask, int choice, const char* code,
                         char kind) const;
    int GetComponentsGeneric(int generic) const;
    // Text of a directive of the generic's model script (14, the URL, markers expanded; only
    // http and https addresses are given). 0 without model or catalogue.
    static int GetGenericModelUrl(const GENERIC* record, int directive, char* text, int size);
    int GetGenericFinishesConfig(int generic, char* typesText, char* finishesText);
    int AppendDefaultGeneric();

    // ---- an object's generic (engine/model/scene/object_generic.cpp) ----
    // Object's generic and the height it takes from it.
    int SetObjectGeneric(int rank, int generic, int updateHeading);
    void ApplyGenericHeightToObject(int rank);

    // ---- objects' generics and finishes (engine/model/scene/generic_objects.cpp) ----
    // Flags of InitObjectGenericAndFinishes.
    static constexpr uint16_t kInitCheck = 0x0001;       // make the generic, check, report
    static constexpr uint16_t kInitLastResort = 0x0002;  // first possible choices at last
    static constexpr uint16_t kInitOverride = 0x0004;    // the object's finishes win
    static constexpr uint16_t kInitInsertAtOwn = 0x0010; // a new generic at the object's index
    int InitObjectGenericAndFinishes(OBJECT* object, uint16_t flags);
    // Applies model and block pairs to a generic; 1 when its block lines changed, else whether
    // its model side changed; 0 without catalogue. decision is read and written.
    int ApplyFinishesToGeneric(int generic, short model, const short* modelTypes,
                               const short* modelChoices, int modelCount, const short* blockTypes,
                               const short* blockChoices, int blockCount, short formerModel,
                               const short* formerModelTypes, const short* formerModelChoices,
                               int formerModelCount, const short* formerBlockTypes,
                               const short* formerBlockChoices, int formerBlockCount,
                               int* decision);
    // The choice of a like object of the scene on its first line of that finish type, -1.
    int GetLikeObjectModelChoice(const OBJECT* object, int finishType);
    int GetLikeObjectBlockChoice(const OBJECT* object, int finishType, int line);
    // A constituent takes the finishes of its parent and every ancestor; 1 when changed.
    int TakeParentFinishes(OBJECT* object, int parentOrder);
    int InitObjectFinishesFromParent(OBJECT* object);
    // Rank of the highest ancestor whose finishes include the object's (objects flagged
    // 0x4000 in their second flag word), else rank.
    int GetFinishesSourceObject(int rank);
    // Puts a generic's model and choices into finish lists for the object; 0 for an unknown
    // generic, another catalogue or no catalogue.
    int ApplyGenericToFinishLists(int generic, short* model, LSSHORT* modelOptions,
                                  LSSHORT* modelChoices, LSSHORT* blockOptions,
                                  LSSHORT* blockChoices, const OBJECT* object);

    // ---- generic changes (engine/model/scene/generic_changes.cpp) ----
    // Carries an object's finishes to its constituents.
    int SpreadFinishesToComponents(int rank);
    // A generic's finishes configuration with one line set to a finish; with modify the
    // configuration is applied to the generic. Each text output may be null.
    int ModifyGenericFinishLine(int generic, char* finishTypes, char* finishes, int line,
                                int finishId, int modify);
    int SetGenericFinishesFromList(int generic, const char* text);
    // Rewrites a generic and carries the change to its objects; 1.
    int ModifyGenericFinishes(int generic, int model, const LSSHORT* modelOptions,
                              const LSSHORT* modelChoices, const LSSHORT* blockOptions,
                              const LSSHORT* blockChoices);
    // Compares the generics with a snapshot's and carries the differences to the objects.
    void SpreadGenericChanges(int currentGeneric, SCENE* snapshot);
    // Changes the objects of a generic; the number changed, -1 when the user refused.
    int ApplyGenericChangeToObjects(const char* newCatalogName, int generic,
                                    const struct GENERICFINISHES* newFinishes,
                                    const char* formerCatalogName, int keyGeneric,
                                    const struct GENERICFINISHES* formerFinishes, int* decision,
                                    int selectionOnly);

};

#pragma pack(pop)

// Process-wide lookup caches (rank last found by order and by id), for tests.
namespace orvex {
void ResetSceneLookupCaches();

// Deletes the picture handle a metafile object holds, if any, and clears it; other kinds are
// left as they are. The metafile layer refuses a stale handle, never follows it.
void ReleaseObjectMetafile(OBJECT* o);

// The scene a caller outside the engine names by its address, when it is one that was created
// and not yet destroyed; null otherwise. The address itself is never read to decide.
SCENE* FindLiveScene(const void* address);

// A new scene's light is the installation's default until the engine first places its
// perspective camera, which may then light it from the designer's side. A scene read from a
// file (a room template, a project) keeps the light it holds, however often the camera is
// placed again. FirstCameraLightsScene answers once: whether that first placing lights it.
void LetFirstCameraLightScene(SCENE* scene);
bool FirstCameraLightsScene(const SCENE* scene);
} // namespace orvex

static_assert(sizeof(SCENE) == kSceneSize);
static_assert(sizeof(PERSONNAME) == 64);
static_assert(sizeof(POSTALADDRESS) == 137);
static_assert(sizeof(SCENEGRID) == 54);
static_assert(offsetof(SCENEGRID, step) == 38);
static_assert(offsetof(SCENEGRID, flags) == 52);
static_assert(offsetof(SCENE, headerSize) == 20);
static_assert(offsetof(SCENE, compatibility) == 24);
static_assert(offsetof(SCENE, options1) == 28);
static_assert(offsetof(SCENE, field40) == 40);
static_assert(offsetof(SCENE, wallPens) == 52);
static_assert(offsetof(SCENE, wallBrushes) == 132);
static_assert(offsetof(SCENE, areaDepth) == 196);
static_assert(offsetof(SCENE, areaPen) == 204);
static_assert(offsetof(SCENE, areaBrush) == 214);
static_assert(offsetof(SCENE, textSize) == 222);
static_assert(offsetof(SCENE, arrowSize) == 244);
static_assert(offsetof(SCENE, coteTextSize) == 266);
static_assert(offsetof(SCENE, coteSymbolSize) == 270);
static_assert(offsetof(SCENE, elevationWidth) == 292);
static_assert(offsetof(SCENE, markFontHeight) == 318);
static_assert(offsetof(SCENE, groupSize) == 340);
static_assert(offsetof(SCENE, symbolPen) == 362);
static_assert(offsetof(SCENE, unitRank) == 380);
static_assert(offsetof(SCENE, unitLabel) == 381);
static_assert(offsetof(SCENE, mmPerUnit) == 387);
static_assert(offsetof(SCENE, lengthLabel) == 395);
static_assert(offsetof(SCENE, lengthFactor) == 413);
static_assert(offsetof(SCENE, room) == 437);
static_assert(offsetof(SCENE, zoomCentre) == 451);
static_assert(offsetof(SCENE, zoomSecond) == 475);
static_assert(offsetof(SCENE, extent) == 499);
static_assert(offsetof(SCENE, grids) == 523);
static_assert(offsetof(SCENE, drawFlags) == 685);
static_assert(offsetof(SCENE, viewColour) == 697);
static_assert(offsetof(SCENE, viewValue) == 709);
static_assert(offsetof(SCENE, viewBytes) == 721);
static_assert(offsetof(SCENE, estimateInternalNumber) == 730);
static_assert(offsetof(SCENE, estimateVersion) == 762);
static_assert(offsetof(SCENE, estimateNumber) == 764);
static_assert(offsetof(SCENE, userCode) == 796);
static_assert(offsetof(SCENE, ddeIdent) == 805);
static_assert(offsetof(SCENE, languageCode) == 821);
static_assert(offsetof(SCENE, acceptanceDate) == 833);
static_assert(offsetof(SCENE, deliveryPlanning) == 839);
static_assert(offsetof(SCENE, deliveryComment) == 853);
static_assert(offsetof(SCENE, installationPlanning) == 885);
static_assert(offsetof(SCENE, statusRank) == 931);
static_assert(offsetof(SCENE, topic) == 935);
static_assert(offsetof(SCENE, company) == 968);
static_assert(offsetof(SCENE, about) == 999);
static_assert(offsetof(SCENE, customer) + offsetof(PERSONNAME, name) == 1063);
static_assert(offsetof(SCENE, customer) + offsetof(PERSONNAME, firstName) == 1094);
static_assert(offsetof(SCENE, customerAddress) == 1125);
static_assert(offsetof(SCENE, customerAddress) + offsetof(POSTALADDRESS, zip) == 1218);
static_assert(offsetof(SCENE, customerAddress) + offsetof(POSTALADDRESS, city) == 1229);
static_assert(offsetof(SCENE, customerAddress) + offsetof(POSTALADDRESS, country) == 1260);
static_assert(offsetof(SCENE, phones) == 1262);
static_assert(offsetof(SCENE, phoneExts) == 1325);
static_assert(offsetof(SCENE, fax) == 1358);
static_assert(offsetof(SCENE, decisionWeek) == 1379);
static_assert(offsetof(SCENE, customerComment) == 1417);
static_assert(offsetof(SCENE, validityDate) == 4501);
static_assert(offsetof(SCENE, extraInfoChoices) == 4507);
static_assert(offsetof(SCENE, freeTexts) == 4523);
static_assert(offsetof(SCENE, deliveryContact) == 4647);
static_assert(offsetof(SCENE, deliveryAddress) == 4711);
static_assert(offsetof(SCENE, deliveryPhone) == 4848);
static_assert(offsetof(SCENE, deliveryExt) == 4869);
static_assert(offsetof(SCENE, billbook) == 4880);
static_assert(offsetof(SCENE, email) == 5430);
static_assert(offsetof(SCENE, currency) == 5558);
static_assert(offsetof(SCENE, currency2) == 5566);
static_assert(offsetof(SCENE, currencyRate) == 5574);
static_assert(offsetof(SCENE, promotion) == 5582);
static_assert(offsetof(SCENE, vatType) == 5590);
static_assert(offsetof(SCENE, priceDecimals) == 5592);
static_assert(offsetof(SCENE, salesCoefficient) == 5594);
static_assert(offsetof(SCENE, vatCoefficients) == 5602);
static_assert(offsetof(SCENE, discountPercent) == 5626);
static_assert(offsetof(SCENE, discountAmount) == 5634);
static_assert(offsetof(SCENE, nextObjectId) == 5642);
static_assert(offsetof(SCENE, currentGeneric) == 5646);
static_assert(offsetof(SCENE, currentHeading) == 5650);
static_assert(offsetof(SCENE, currentPath) == 5654);
static_assert(offsetof(SCENE, viewMode) == 5662);
static_assert(offsetof(SCENE, previousZoomCentre) == 5726);
static_assert(offsetof(SCENE, previousZoomSize) == 5750);
static_assert(offsetof(SCENE, zoomSetMark) == 5774);
static_assert(offsetof(SCENE, referencePoint) == 5786);
static_assert(offsetof(SCENE, referenceNormal) == 5800);
static_assert(offsetof(SCENE, savedViewBlock) == 5814);
static_assert(offsetof(SCENE, savedPerspective) == 5888);
static_assert(offsetof(SCENE, savedElevation) == 6432);
static_assert(offsetof(SCENE, cursor1) == 6976);
static_assert(offsetof(SCENE, cursor1) + offsetof(CURSOR, angleZ) == 6990);
static_assert(offsetof(SCENE, cursor1) + offsetof(CURSOR, flags) == 7019);
static_assert(offsetof(SCENE, cursor2) == 7100);
static_assert(offsetof(SCENE, angularCote) == 7224);
static_assert(offsetof(SCENE, radiusCote) == 7232);
static_assert(offsetof(SCENE, drawMode) == 7240);
static_assert(offsetof(SCENE, elevationFromId) == 7244);
static_assert(offsetof(SCENE, creationDataVersion) == 7248);
static_assert(offsetof(SCENE, optionByte) == 7250);
static_assert(offsetof(SCENE, lastDrop) == 7254);
static_assert(offsetof(SCENE, lastDropAngle) == 7268);
static_assert(offsetof(SCENE, estimateMode) == 7276);
static_assert(offsetof(SCENE, photoLighting) == 7280);
static_assert(offsetof(SCENE, renderFlags) == 7284);
static_assert(offsetof(SCENE, photoProgress) == 7298);
static_assert(offsetof(SCENE, photoDensity) == 7290);
static_assert(offsetof(SCENE, tempFolder) == 7302);
static_assert(offsetof(SCENE, oldFields) == 7562);
static_assert(offsetof(SCENE, savedLists) == 11320);
static_assert(offsetof(SCENE, lists28to32) == 11700);
static_assert(offsetof(SCENE, bindingsLink) == kSceneTailStart);
static_assert(offsetof(SCENE, lists19to26) == 12800);
static_assert(offsetof(SCENE, list27) == 13065);
static_assert(offsetof(SCENE, store3D) + sizeof(SCENE2D) <= kSceneSize);
