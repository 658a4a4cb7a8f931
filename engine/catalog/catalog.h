// CATALOG: one manufacturer's catalogue. The 6,146-byte record is at the same time the header
// of the .cat file: it holds the catalogue's own properties and the LIST headers of its
// numbered lists, whose items live in their own heap blocks. A static schema gives, for every
// list, where its header sits, its item size, the list it is clustered by and the typed fields
// of its items; every other catalogue module addresses data through those list numbers.
//
// Lists 0-65 are fixed (headers inside the record); list 65 is a directory of 40-byte VLIST
// headers, entry k holding lists 66+2k (clusters) and 67+2k (items); list 33 holds 100-byte
// geometry sets of five LIST headers each, addressed as lists 2000+5k+j.
#pragma once

#include "engine/base/api.h"
#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orvex {
// A value inside a catalogue item, read and written by copy: items are byte-packed, so their
// fields are never aligned for a direct access.
template <class T> T ItemGet(const uint8_t* p, int offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}
template <class T> void ItemPut(uint8_t* p, int offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}
} // namespace orvex

constexpr int kCatalogRecordSize = 6146;
constexpr uint16_t kCatalogFormat = 6;
constexpr uint16_t kCatalogVersion = 43;
constexpr int kCatalogFixedLists = 66;  // lists 0-65
constexpr int kCatalogSchemaLists = 72; // lists 0-71 have a schema row
constexpr int kCatalogMinEntries = 3;   // directory entries every catalogue has
constexpr int kGeometryListBase = 2000; // list 2000+5k+j: list j of geometry set k
constexpr int kCatalogMaxEntries = (kGeometryListBase - kCatalogFixedLists) / 2;
constexpr int kGeometrySetSize = 100; // five LIST headers
constexpr int kNewGeometrySets = 5;
constexpr int kPriceListOffset = 42; // price LIST inside items of lists 24, 32, 21

// The catalogue's numbered lists by content. A VLIST is a pair of lists, its clusters then its
// items, and UseVList names it by its items' list; "clusters" lists hold one cluster header
// per item of the list named after "of", "texts" lists the translated texts of its items.
enum CatalogList : int {
    kCatListXmlText = 0,  // the catalogue's XML text, one byte an item
    kCatListCarried1 = 1, // carried as read
    kCatListCarried2 = 2,
    kCatListCarried3 = 3,
    kCatListTextures = 4,
    kCatListCategories = 5,
    kCatListBlockNameClusters = 6,
    kCatListBlockNames = 7,    // a name per block, in the blocks' order
    kCatListBlockClusters = 8, // the blocks of each category
    kCatListBlocks = 9,
    kCatListBlockTextClusters = 10,
    kCatListBlockTexts = 11,
    kCatListBlockDecorClusters = 12,
    kCatListBlockDecors = 13,
    kCatListElementClusters = 14, // the elements of each block
    kCatListElements = 15,
    kCatListComponentClusters = 16, // the components of each block
    kCatListComponents = 17,
    kCatListBlockFinishTypes = 18,
    kCatListBlockFinishTypeChoiceClusters = 19,
    kCatListBlockFinishTypeChoices = 20, // ranks of block choices, per block finish type
    kCatListBlockChoices = 21,
    kCatListBlockChoiceDecorClusters = 22,
    kCatListBlockChoiceDecors = 23,
    kCatListModels = 24,
    kCatListModelFinishTypeRankClusters = 25,
    kCatListModelFinishTypeRanks = 26, // ranks of model finish types, per model
    kCatListModelTextClusters = 27,
    kCatListModelTexts = 28,
    kCatListModelFinishTypes = 29,
    kCatListModelFinishTypeChoiceClusters = 30,
    kCatListModelFinishTypeChoices = 31, // ranks of model choices, per model finish type
    kCatListModelChoices = 32,
    kCatListGeometrySets = 33, // five LIST headers each, lists kGeometryListBase + 5k + j
    kCatListDrawings3D = 34,
    kCatListPrimitive3DClusters = 35, // the primitives of each 3D drawing
    kCatListPrimitives3D = 36,
    kCatListPrimitiveData3DClusters = 37,
    kCatListPrimitiveData3D = 38,
    kCatListRenderMaterials = 39, // one per texture
    kCatListTextureTextClusters = 40,
    kCatListTextureTexts = 41,
    kCatListTextureSecondTextClusters = 42,
    kCatListTextureSecondTexts = 43,
    kCatListFamilies = 44,
    kCatListFamilyFinishTypeClusters = 45,
    kCatListFamilyFinishTypes = 46,  // ranks of block finish types, per family
    kCatListConstraintClusters = 47, // the constraints of each block
    kCatListConstraints = 48,
    kCatListWizards = 49,
    kCatListWizardTextClusters = 50,
    kCatListWizardTexts = 51,
    kCatListWizardControlClusters = 52, // the controls of each wizard
    kCatListWizardControls = 53,
    kCatListWizardControlTextClusters = 54,
    kCatListWizardControlTexts = 55,
    kCatListWizardRuleClusters = 56, // the rules of each wizard
    kCatListWizardRules = 57,
    kCatListWizardRuleTextClusters = 58,
    kCatListWizardRuleTexts = 59,
    kCatListWizardDataTypes = 60,
    kCatListWizardDataClusters = 61, // the data of each wizard data type
    kCatListWizardData = 62,
    kCatListWizardDataTextClusters = 63,
    kCatListWizardDataTexts = 64,
    kCatListDirectory = 65, // the VLIST headers of the extensible lists, 66 and up
    kCatListConstantClusters = 66,
    kCatListConstants = 67,
    kCatListEmbeddedFileClusters = 68,
    kCatListEmbeddedFiles = 69, // the description of each file embedded in the catalogue
    kCatListEmbeddedByteClusters = 70,
    kCatListEmbeddedBytes = 71, // the bytes of each embedded file
};

// Option flags (offset 14).
constexpr uint16_t CATOPT_MODEL_VARIANTS = 0x0004;  // model price entries are 32 bytes
constexpr uint16_t CATOPT_CHOICE_VARIANTS = 0x0008; // block-choice price entries are 32 bytes
constexpr uint16_t CATOPT_PER_LINE = 0x0080;
constexpr uint16_t CATOPT_NEW_BLOCK_400 = 0x0100;
constexpr uint16_t CATOPT_RENEWED = 0x0400;
constexpr uint16_t CATOPT_NO_PRICED_BLOCK = 0x0800;
constexpr uint16_t CATOPT_PRICE_TYPE1 = 0x2000;
constexpr uint16_t CATOPT_4000 = 0x4000;
// Catalogue flags (offset 242).
constexpr uint32_t CATFLAG_UNFLAT_DONE = 0x1;
constexpr uint32_t CATFLAG_UNFLAT = 0x2;
constexpr uint32_t CATFLAG_UNIT_CALLER = 0x10;
constexpr uint32_t CATFLAG_MARGIN_PURCHASE = 0x20;
constexpr uint32_t CATFLAG_PURCHASE = 0x80; // sale and purchase prices (price type 2)
constexpr uint32_t CATFLAG_SYSTEM_TITLE = 0x100;
constexpr uint32_t CATFLAG_DEFAULT_ENTRIES = 0x200;
// Extended flags (offset 1330).
constexpr uint32_t CATEXT_PER_LINE = 0x20;
constexpr uint32_t CATEXT_HEX_IDS = 0x40;

#pragma pack(push, 1)

// A typed field of a list's items: its type code, offset and width; offset -1 marks a field
// that is not stored in the item (a text, or a value taken from elsewhere).
struct CATFIELD {
    int16_t type;
    int16_t offset;
    int16_t width;
};

struct CATALOGSAVESNAPSHOT;
struct BLOCK;
struct ELEMENT;
struct PRIMITIVE;
struct VPOINT2D;
struct VPOINT3D;
struct POINT2D;
struct POINT3D;
struct BOX3D;

struct ORVEX_API CATALOG {
    uint16_t magic;        // 0xFEDC
    uint16_t format;       // 6
    uint32_t created;      // seconds since 1970 UTC
    uint32_t saved;        // same unit
    uint16_t generalFlags; // bit 0: created or upgraded by this version
    uint16_t optionFlags;  // CATOPT_*
    uint8_t reserved16[2];
    char name[31]; // property 0
    char code[9];  // property 1
    int16_t property3;
    int16_t property4;
    int32_t old62; // zeroed on old files
    char old66[5];
    uint8_t topic; // property 5
    uint8_t reserved72[4];
    int32_t fileHandle; // open file of a catalogue read on demand, else 0
    uint8_t reserved80[2];
    int16_t old82;
    char baseTitle[32];  // file title of the base catalogue, property 2008
    uint8_t current[40]; // current-item state
    uint8_t reserved156[72];
    uint32_t property9;
    uint32_t base;         // handle of the base catalogue in memory (0 in files)
    int16_t language;      // language rank of the texts
    int32_t baseFileTime;  // base file's write time when last taken over
    uint32_t catalogFlags; // CATFLAG_*
    uint8_t reserved246[2];
    DICO dico; // the catalogue's own dictionary
    char unitText[6];
    double unitScale;
    uint8_t lists316[956]; // LIST headers of lists 0-48, password at 1096
    uint16_t version;      // 43
    uint8_t reserved1274[16];
    uint8_t property13;
    int16_t numberingLevel;
    LIST directory; // list 65
    int16_t viewH;  // default view angles of 3D drawings
    int16_t viewV;
    int16_t aperture;
    uint8_t unitRank; // property 14
    char currency[8]; // property 2
    uint8_t property16;
    uint8_t subtype;        // property 7
    uint32_t extendedFlags; // CATEXT_*
    uint8_t reserved1334[4];
    int32_t fileSize; // written at save
    int32_t validFrom;
    int32_t validTo;
    uint8_t lists1350[40]; // lists 45 and 46
    uint8_t reserved1390[230];
    uint8_t lists1620[320]; // lists 49-64
    uint8_t reserved1940[4206];

    // Record and schema
    int Create();
    int Destroy();
    int IsCoherent() const;
    LIST* UseList(int list) const;
    VLIST* UseVList(int list) const;
    static int GetParentList(int list);
    static int IsClusteredList(int list);
    static const CATFIELD* FindField(int list, int type);
    static int HasIndexLists(int list);
    static int GetTextList(int list);
    static int GetTextSlot(int list, int type);
    static int GetListNameId(int list, int plural, int handles, int priceType);
    static int GetSchemaItemSize(int list);
    int GetLastList() const; // the last extensible list (65 + 2 x entries)
    int EnsureExtensibleEntries();
    int AddGeometrySet();
    int InitFromBase(int rebuildDico);
    char* UsePassword() { return reinterpret_cast<char*>(this) + 1096; }
    int16_t GetCurrentSlot(int offset) const;
    void SetCurrentSlot(int offset, int16_t value);
    CATALOG* UseBase() const; // the base catalogue in memory, or null

    // Operations of neighbouring modules that these call (each defined in its module's file)
    int SetMeasureUnit(int rank);                  // catalog_props.cpp
    int ConvertToMeasureUnit(int rank);            // catalog_props.cpp
    int SwitchTextsToLanguage(int language);       // catalog_texts.cpp
    int RebuildDicoFromTexts();                    // catalog_texts.cpp
    int MarkAllStandard();                         // catalog_standard.cpp
    int SetUnflat(int unflat);                     // catalog_flat.cpp
    int RefreshFrontSaveId();                      // catalog_models.cpp
    int RefreshHandleDrawingIndex();               // catalog_models.cpp
    int PreSaveBlock(int block);                   // catalog_blocks.cpp
    int ConvertComponents(int oldSize);            // catalog_blocks.cpp
    int FindScriptBlock(const char* script) const; // catalog_blocks.cpp
    int RefreshBlockFromFamily(int block);         // catalog_blocks.cpp
    int SetTextureFileIncorporationState(int texture, int incorporate,
                                         const char* folder);         // catalog_textures.cpp
    int SortReferenceIndex();                                         // catalog_elements.cpp
    int FindNearestElement(int block, int element, HFILE file) const; // catalog_elements.cpp
    int ReadVariantEntry(int item, int kind, int variant, void* entry,
                         HFILE file) const;             // catalog_variant.cpp
    int InitPriceLayout(LIST* prices, int model) const; // catalog_variant.cpp

    // Tables: lists, clusters, items, codes and names, current item (catalog_tables.cpp).
    // A file argument is the open handle of a catalogue read on demand, 0 for a loaded one.
    int NormaliseAddress(int list, int32_t* cluster, int32_t* item) const;
    int GetList(int list, LIST* destination, HFILE file) const;
    int GetListWithTranslation(int list, LIST* destination, HFILE file) const;
    int GetListWithoutStandardItems(int list, LIST* destination, LIST* ranks, HFILE file) const;
    int GetCluster(LIST* destination, int list, int cluster, HFILE file) const;
    int GetClusterWithTranslation(LIST* destination, int list, int cluster, HFILE file) const;
    int GetClusterSize(int list, int cluster, HFILE file) const;
    int GetGroupSize(int list, int cluster, HFILE file) const;
    int GetClusterIndex(INDEX* out, int list, int cluster) const;
    int GetClusterRankOfItem(int list, int rank) const;
    int ItemToClusterAndItem(int list, int rank, int32_t* cluster, int32_t* item, HFILE file) const;
    int ClusterAndItemToItem(int list, int cluster, int item) const;
    int ItemToGroupAndItem(int list, int rank, int32_t* group, int32_t* item) const;
    int GroupAndItemToItem(int list, int group, int item) const;
    int IsUnflatForm() const;
    int GetItemInList(int list, void* buffer, int cluster, int item, HFILE file) const;
    int GetItemWithTranslation(void* buffer, int list, int cluster, int item, HFILE file) const;
    int GetItemWithDisplayName(void* buffer, int list, int cluster, int item, HFILE file) const;
    int GetItemField(int list, void* buffer, int cluster, int item, int fieldOffset, int size,
                     HFILE file) const;
    int GetItems(int list, void* buffer, int cluster, int first, int count, HFILE file) const;
    int GetItemsSel(LIST* destination, int list, const int16_t* ranks, int count, HFILE file) const;
    int GetItemsSelWithTranslation(LIST* destination, int list, const int16_t* ranks, int count,
                                   HFILE file) const;
    void* UseItem(int list, int rank) const;
    void* UseItemAt(int list, int cluster, int item) const;
    void* UseField(int list, int type, int cluster, int item) const;
    void* UseTypedField(int list, int type, int cluster, int item) const;
    int IsFieldApplicable(int list, int type, int item) const;
    int GetModelOption(void* option, int rank, HFILE file) const;
    int GetModelChoiceOfType(void* buffer, int finishType, int position, HFILE file) const;
    int GetItemCode(char* buffer, int list, int rank, HFILE file, int size = 64) const;
    int GetItemName(char* buffer, int list, int rank, int translate, HFILE file,
                    int size = 128) const;
    int GetItemRankFromCode(int list, const char* code, HFILE file) const;
    int FindCode(int list, const char* code, int start, int backward, HFILE file) const;
    int GetItemRankFromName(int list, const char* name, int exact) const;
    int FindName(int list, const char* name, int exact, int start, int backward,
                 int skipStandard) const;
    int FindTableLineByCell(int list, int from, int to, int type, const char* text) const;
    int FindByCodeOrName(int list, const char* text, int skipStandard, HFILE file) const;
    void* UseItemFromCode(int list, const char* code) const;
    int GetBlockRankFromCode(const char* code, HFILE file) const;
    int ResolveBlockCode(int start, const char* code, int flag) const;
    int ResolveBlockRef(int start, const char* code) const;
    const void* UseBlock(int rank) const;
    int GetCatalogName(char* buffer, int translate, int size = 32) const;
    int GetCatalogNameOrDefault(char* buffer, const char* def, int size = 32) const;
    int GetCurrent(int list, int handle) const;
    int SetCurrent(int list, int handle, int rank);

    // Texts and translation (catalog_texts.cpp)
    int GetItemText(LSCHAR* text, int list, int rank, int type, HFILE file) const;
    int GetItemTextWithTranslation(LSCHAR* text, int list, int rank, int type, HFILE file) const;
    int SetItemText(const LSCHAR* text, int list, int rank, int type);
    int SetItemTextAt(const LSCHAR* text, int list, int cluster, int item, int type);
    const char* UseItemText(int list, int rank, int type) const;
    const char* UseItemTextAt(int list, int cluster, int item, int type) const;
    int GetScriptDirectiveText(int list, int rank, int directive, char* buffer, int size,
                               HFILE file) const;
    int TranslateText(const char* text, char* buffer, int size) const;
    int TranslateTextTo(const char* text, char* buffer, int size, int language) const;
    int TranslateTextToUser(const char* text, char* buffer, int size) const;
    int TranslateName(void* item, int list) const;
    int TranslateNames(LIST* items, int list) const;
    int RecordTextChange(const char* oldText, const char* newText, int replace);
    int ResetStringsInDico();
    int SwitchLanguage(int language, int forgetOwnTexts);
    int CopyBaseTranslations(int language);
    int BasesHaveLanguage(int language) const;
    int GetColumnTitle(int type, char* buffer, int size) const;
    static int HasTranslatableNames(int list, const CATALOG* catalogue);

    // Standard entities and user ranges (catalog_standard.cpp)
    int IsItemStandard(int list, int rank) const;
    int IsItemBufferStandard(int list, const void* item) const;
    static int StandardRunIsLast(int list);
    int GetStandardRange(int list, int kind, int32_t* first, int32_t* count) const;
    int GetStandardEntitiesNb(int list, int kind) const;
    int GetUserItemsRange(int list, int kind, int32_t* first, int32_t* count) const;
    int GetUserItemsRangeEx(int list, int kind, int32_t* first, int32_t* count) const;
    int GetUserItemsNb(int list, int kind) const;
    int MarkBaseItemsStandard(int flag);

    // Operations of later modules that the tables, texts and standard ranges call
    int GetHandleNb() const;                         // catalog_models.cpp
    int PrepareFinishTypesForBase();                 // catalog_models.cpp
    int RemoveModelFinishType(int rank);             // catalog_models.cpp
    int GetModelChoiceFirstType(int choice) const;   // catalog_models.cpp
    int RemoveBlockFinishType(int rank);             // catalog_choices.cpp
    int GetFirstBlockChoiceOption(int choice) const; // catalog_choices.cpp
    int GetCellText(int list, int type, int cluster, int item, char* buffer,
                    int size) const;                         // catalog_cells.cpp
    int GetFirstUserRankOfNumbering(int list) const;         // catalog_numbering.cpp
    int GetScriptDeclarations(int block, LIST* texts) const; // catalog_blocks.cpp
    int PrepareBlockRegeneration(int block);                 // catalog_blocks.cpp
    int RegenerateBlockFromScript(int block);                // catalog_blocks.cpp
    int ReadModelScript(int model);                          // catalog_models.cpp
    int GetScriptTokenText(const char* script, int directive, char* buffer,
                           int size) const; // catalog_models.cpp
    int GetPrimitivesText(LSCHAR* text, int list, int rank,
                          HFILE file) const;                           // catalog_geometry.cpp
    int SetPrimitivesFromText(const LSCHAR* text, int list, int rank); // catalog_geometry.cpp

    // Items in clusters and cross-list references (catalog_items.cpp)
    int InsertItemInCluster(int list, const void* item, const void* second, const LIST* data,
                            const LIST* data2, int cluster, int position);
    int InsertItemInClusterAt(int list, const void* item, const void* second, const LIST* data,
                              const LIST* data2, int cluster, int position);
    int InsertItemInCluster(int list, const void* item, const LIST* data, int cluster,
                            int position);
    int InsertItemInCluster(int list, const void* item, int cluster, int position);
    int AddItemInCluster(int list, const void* item, const void* second, const LIST* data,
                         const LIST* data2, int cluster);
    int AddItemInCluster(int list, const void* item, const LIST* data, int cluster);
    int AddItemInCluster(int list, const void* item, int cluster);
    int AddItemInCluster(int list, const void* item);
    int PutItemInCluster(int list, const void* item, const void* second, const LIST* data,
                         const LIST* data2, int cluster, int position);
    int PutItemInCluster(int list, const void* item, int cluster, int position);
    int GetItemInCluster(int list, void* item, void* second, LIST* data, LIST* data2, int cluster,
                         int position) const;
    int GetItemInCluster(int list, void* item, int cluster, int position) const;
    int RemoveItemsInCluster(int list, int cluster, int first, int count);
    static int CopyItemsInCluster(CATALOG* destination, int list, int destinationCluster,
                                  int destinationPosition, const CATALOG* source, int sourceCluster,
                                  int sourcePosition, int count, int flags);
    int IsElementReferenceUsed(const char* reference) const;
    // With `counted` (delta 0, no collect) the references to the item are only counted, with
    // no allocation: a removal can ask it after its first change.
    int ShiftReferences(int list, int cluster, int item, int delta, LIST* collect,
                        int* counted = nullptr);
    int ShiftReferencesInChain(int list, int parent, int grandparent, int item, int delta,
                               LIST* collect, int* counted = nullptr);
    int RedirectReferences(int list, int item, int parent, int grandparent, int value,
                           int newParent, int newGrandparent);
    int MoveItem(int list, int cluster, int rank, int target);
    int RemoveItemsInClusterTessark(int list, int group, int first, int count);
    int RefreshFamilyBlocks(int family);
    int CountReferences(int list, int cluster, int item);
    int IsReferenced(int list, int cluster, int item);
    int GetUsingRankList(int list, int cluster, int item, int holder, LIST* ranks);
    int IsParentList(int list) const;
    static int SetFromChooserPosition(int position);
    static int ChooserPositionFromSet(int set);

    // Geometry sets, choosers and list fills (catalog_geometry.cpp)
    int CopyGeometrySet(int from, int to);
    int Get2DDrawing(int set, int drawing, void* buffer, HFILE file) const;
    int InsertGeometrySet(int index);
    int RemoveGeometrySet(int index);
    int MoveGeometrySet(int from, int to);
    int GetSetChooserList(LIST* entries, int all) const;
    int GetGroupRanks(LIST* ranks, int list, int kind, int group, HFILE file) const;
    int FillListControl(HWND control, int list, int kind, int group, int selected, int fallback,
                        int withCode) const;
    int FillListControlWithRanks(HWND control, int list, const int32_t* ranks, int count,
                                 int selected, HFILE file) const;
    int RenumberPointsOnRemove(int calling, int target, int start, int count, int16_t* references,
                               int referenceCount) const;
    int RenumberPointsOnInsert(int calling, int target, int start, int count, int16_t* references,
                               int referenceCount) const;
    int InsertDefaultItem(int list, int cluster, int position);
    int InsertDefaultGroupItem(int list, int group, int position);
    int GetOwnGeometrySet(int list, int rank) const;

    // Embedded files and texture materials (catalog_embedded.cpp)
    int SaveClusterInFile(int list, int cluster, const char* path, HFILE file) const;
    int ExtractEmbeddedFile(int rank, const char* folder, char* name, int size, HFILE file) const;
    int ExtractEmbeddedFileByName(const char* name, HFILE file) const;
    int GetTextureRenderMaterial(void* material, int texture, const char* folder, HFILE file) const;
    int GetTextureMaterial(void* material, int texture, HFILE file) const;

    // The file (catalog_file.cpp)
    int ComputeFileSize() const;
    int WriteFile(const char* path);
    int Save(const char* path);
    int CheckHeader(HFILE file);
    int ReadHeaderFromFile(const char* path, int warn);
    HFILE OpenOnDemand(const char* path, int quiet);
    int CloseOnDemand(HFILE* handle);
    int LoadBase(CATALOG* into, const char* folder);
    int LoadBaseChain();
    int RefreshBaseTime();
    static int SaveToBaseFile(const CATALOG* named, CATALOG* catalogue);
    int GetGenId(char* buffer) const;
    int IsOnDemand() const { return fileHandle > 0; }
    LIST* UseListInImage(int list); // a fixed list's header, whatever the record holds

    // Price entry layouts (catalog_price.cpp)
    int GetModelPriceEntrySize() const;
    int GetChoicePriceEntrySize() const;
    int SetPriceRefListsItemSize();
    void* UsePriceRefBasePrice(void* entry, int model) const;
    void InitPriceEntry(void* entry, int model) const;
    int GetVariantPrice(int item, int kind, int variant, int32_t* price, int32_t* purchase,
                        char* code, int codeSize, HFILE file) const;
    int NormalisePriceEntries(LIST* prices) const;
    int NormaliseAllPriceEntries();
    int ConvertPriceList(LIST* prices, int to) const;

    // Option identifiers, option cascades, models, model choices and handles
    // (catalog_options.cpp, catalog_models.cpp)
    // ---
    int IsFinishTypeUsable(int finishType, unsigned usable, HFILE file) const;
    int SetBlockFinishChoice(int line, int choice, LSSHORT* types, LSSHORT* choices,
                             HFILE file) const;
    int SetModelFinishChoice(int line, int choice, LSSHORT* types, LSSHORT* choices,
                             unsigned usable, HFILE file) const;
    // Pairs (finish type, finish) set on the lines; `replaced` pairs are what the lines held
    // before (may be null), `decision` 0 change, 1 keep, 2 ask once. 1 when a line changed.
    int ApplyBlockFinishChoices(const int16_t* pairTypes, const int16_t* pairFinishes, int count,
                                const int16_t* replacedTypes, const int16_t* replacedFinishes,
                                int replacedCount, int* decision, LSSHORT* types, LSSHORT* choices,
                                HFILE file) const;
    int ApplyModelFinishChoices(const int16_t* pairTypes, const int16_t* pairFinishes, int count,
                                const int16_t* replacedTypes, const int16_t* replacedFinishes,
                                int replacedCount, int* decision, LSSHORT* types, LSSHORT* choices,
                                unsigned usable, HFILE file) const;
    int GetConfigurableBlockFinishTypes(LSSHORT* out, HFILE file) const;
    int GetBlockOptionsWithChoices(int block, const int16_t* choices, int count, LSSHORT* types,
                                   HFILE file) const;
    int ReadUsableModelOptions(int model, const int16_t* choices, int count, LSSHORT* types,
                               unsigned usable, HFILE file) const;
    int CollectBlockChoices(const int16_t* choices, int count, LIST* out, HFILE file) const;
    int CollectModelChoices(const int16_t* choices, int count, LIST* records, LSSHORT* ranks,
                            int oneHandlePerKind, HFILE file) const;
    int FindBlockChoiceByCode(int finishType, const char* code, int preferred) const;
    int FindModelChoiceByCode(int finishType, const char* code, int preferred) const;
    int FindBlockChoiceInReference(int finishType, const char* blockCode,
                                   const char* reference) const;
    int FindBlockChoice(const char* name, const char* code, int finishType) const;
    int FindModelChoiceByName(const char* text) const;
    int FindModelByNameOrCode(const char* name, const char* code, int number) const;
    int FindModelByCode(const char* code, int number, int preferred) const;
    int FindModel(const char* code, int number) const;
    int GetFirstBlockChoice(int finishType) const;
    int GetFirstModelChoice(int finishType) const;
    // Models, model finish types, model choices and handles (catalog_models.cpp)
    int ChooseHandle(int kind, int width, int height) const;
    int PlaceHandle2D(int handle, const struct VPOINT2D* point, int32_t doorWidth,
                      int32_t doorHeight, double scale, double angle, struct POINT2D* position,
                      struct POINT2D* size, double* angleOut) const;
    int GetCatalogTypeFromHandles() const;
    int SetNewHandleDestFrontSystem();
    int DeduplicateHandlePositions(int set);
    int SyncHandleLinks(int direction);
    int UpdateHandleDrawingIndexes();
    int ModelFinishTypeRankToSubTable(int rank, int handles) const;
    int SubTableRankToModelFinishType(int rank, int handles) const;
    static int IsModelFinishTypeKind(int kind);
    int GetFinishTypeKind(int side, int rank) const;
    void* GetFinishTypeRecord(int side, int rank) const;
    int IsSampleFinishType(int side, int rank) const;
    int IsSampleModelFinishType(int rank) const;
    int CountFinishTypesWithFlags(int side, int bits) const;
    int FindModelChoiceEntry(int choice) const;
    int GetModelOfFinishType(int finishType, int* position) const;
    int GetOptionModelsOrFamilies(int side, int finishType, LSSHORT* out) const;
    int GetUserModels(LIST* records, LSSHORT* ranks) const;
    int GetFinishTypeDisplayName(int side, int owner, int rank, char* buffer, int size) const;
    int AddModelFinishType(const void* record, const LIST* choices);
    int GetModelFinishTypeWithChoices(int rank, void* record, LIST* choices) const;
    int RemoveFinishTypeWithChoices(int rank, int side);
    int ModelFinishTypesAreConsistent() const;
    int GetSampleFinishTypes(int side, LIST* records, LSSHORT* ranks) const;
    int GetSampleFinishTypeHead(int side, int n, void* record) const;
    int RefreshStandardFinishTypes(int side);
    int RebuildSampleFinishTypes();
    int GetSampleModelChoices(int kind, LIST* out) const;
    int GetSampleModelChoicesOfChoice(int choice, LIST* out) const;
    int GetOwnerFinishTypes(int side, int owner, LSSHORT* out) const;
    int GetOwnerChainedFinishTypes(int side, int owner, LSSHORT* out) const;
    int RebuildChainedFinishTypes(int side, int owner, int mark);
    int FindEqualModelChoiceOfKind(int kind, const void* record, int* rank) const;
    int FindEqualModelFinishType(const void* head, const void* choices, int count, int* rank) const;
    int ExportModelChoicePrices(int choice, const char* path) const;
    static int CopyModelFinishType(CATALOG* target, const CATALOG* source, int rank, int reuse,
                                   int* created);
    static int CopyModelChoice(CATALOG* target, const CATALOG* source, int sourceChoice,
                               int targetRank);

    // Typed cells and table views (catalog_cells.cpp, catalog_views.cpp)
    // ---
    int SetCellText(int list, int type, int cluster, int item, const char* text);
    int GetGroupCellText(int list, int type, int group, int item, char* buffer, int size) const;
    int SetGroupCellText(int list, int type, int group, int item, const char* text);
    int FormatItemsList(int list, int cluster, int translate, const char* finishCode,
                        const char* finishOption, const char* format, char* buffer, int size,
                        HFILE file) const;
    int ApplyConstantValue(int constant, int oldValue, int newValue, int standardOnly);
    int GetTableList(int table) const;
    int GetColumnType(int table, int column, int32_t* type) const;
    int GetTableColumnsNb(int table) const;
    int GetTableColumnTitle(int table, int priceEnd, int column, int cluster, int line,
                            char* buffer, int size) const;
    int PriceColumnToVariant(int table, int column, int element) const;
    int AccessTableCell(int table, int column, int cluster, int line, char* text, int size,
                        int get);
    int GetTableLineInfo(int table, int cluster, int line, int key, char* buffer, int size) const;
    int SetTableLineInfo(int table, int cluster, int line, int key, const char* text);

    // Catalogue properties, flat and unflat forms (catalog_props.cpp, catalog_flat.cpp)
    // ---
    int GetInfo(int id, char* buffer, int size) const;
    int SetInfo(int id, const char* text);
    int GetPriceType() const;
    int SetPriceType(int type);
    int GetEffectiveMeasureUnit(int given) const;
    int IsOtherKind(int kind) const;
    int AddDefaultEntries();
    int RemoveDefaultEntries();
    int MergeGenericFinishTypes(int merge);

    // Block choices and block finish types (catalog_choices.cpp)
    // ---
    int AddBlockOption(const void* option, const LIST* choices);
    int GetBlockFinishTypeWithChoices(int rank, void* option, LIST* choices) const;
    int ExportBlockChoicePrices(int choice, const char* path) const;
    int GetSampleBlockChoices(int kind, LIST* pairs) const;
    int GetSampleBlockChoicesOfChoice(int choice, LIST* pairs) const;
    int ReplaceWithSampleChoices(int kind, int finishType);
    int FindEqualBlockFinishType(const void* head, const void* choices, int count, int* rank) const;
    int FindEqualBlockChoiceOfKind(int kind, const void* choice, int* rank) const;
    int GetGenericBlockFinishTypes(LIST* options) const;
    int FindFamilyOfFinishType(int finishType, int* position) const;
    int BlockOffersChoice(int choice, int block) const;
    int GetElementBlockFinishes(int element, LSSHORT* finishes) const;
    int IsASampleBlockOption(int rank) const;
    int GetBlockChoicePriceItem(int choice, int index, void* item, HFILE file) const;
    int SameBlockChoiceCode(int a, int b) const;
    int IsBlockFinishTypeSetConsistent();
    int MakeGenericKindsUnique();
    int GetBlockFinishTypeDisplayName(int rank, char* buffer, int size) const;
    int MoveBlockChoice(int from, int before, int merge);
    int MoveBlockFinishType(int from, int before, int merge);
    static int CopyBlockFinishType(CATALOG* target, const CATALOG* source, int rank, int reuse,
                                   int* created);
    static int CopyBlockChoice(CATALOG* target, int targetRank, const CATALOG* source, int rank);

    // Per-variant prices and table lines (catalog_variant.cpp, catalog_lines.cpp)
    // ---
    int GetModelPriceListNb() const;
    int InitModelPriceList(LIST* prices) const;
    int InitOptionPriceList(int finishType, LIST* prices) const;
    int InsertModelPriceItems(int block, int at, int count);
    int RemoveModelPriceItems(int block, int at, int count);
    int InsertOptionPriceItems(int finishType, int block, int at, int count);
    int RemoveOptionPriceItems(int finishType, int block, int at, int count);
    int UpdateOptionOffsets(int finishType);
    int GetOptionElementsNb(int finishType) const;
    int GetPriceColumnsNb() const;
    int HasPerArticleFinishes(int finishType) const;
    int GetOnlyFinishTypeOfChoice(int choice) const;
    int FitBlockChoicePriceList(int choice);
    void* GetElementPriceField(int element, int variant, int field);
    int GetElementPriceText(int element, int variant, int field, char* buffer, int size);
    int SetElementPriceText(int element, int variant, int field, const char* text);
    int GetModelPriceItem(int model, int index, void* item, HFILE file) const;
    int GetModelChoicePriceItem(int choice, int index, void* item, HFILE file) const;
    int InitPriceListBlock(LIST* items, int choice) const;
    int BlockOptionPricesDiffer(int block, int element, int32_t* price) const;
    int ModelGroupExists(int group) const;
    int FindModelPricedForElement(int element, int group) const;
    int SetModelsEltPrice(int group, int index, int32_t price);
    int SaveModelPrices(int model, const char* path) const;
    static int PriceToText(int32_t price, char* buffer);
    int GetPriceCellText(int cluster, int line, int column, int kind, char* buffer, int size);
    int SetPriceCellText(int cluster, int line, int column, int kind, const char* text);
    int GetLeadingStandardCounts(int list, int* parentCount, int* ownCount) const;
    int TableLineToItem(int list, int handles, int32_t* cluster, int32_t* line) const;
    int ItemRankToTableLine(int list, int rank) const;
    int AppendEmptyItems(int list, int cluster, int count, int32_t* first);
    int InsertEmptyItems(int list, int cluster, int position, int count);
    int DeleteItems(int list, int cluster, int position, int count);

    // Categories and blocks (catalog_blocks.cpp)
    // ---
    int GetBlock(BLOCK* block, int32_t n, HFILE file) const;
    int GetBlockFinishTypes(int n, LIST* types) const;
    int ApplyFamily(BLOCK* block) const;
    int UpdateBlockDrawingFlag(int n);
    int ComputeOptionPriceBase(BLOCK* block, int category, int rank) const;
    int SetAllBlocksFlag(int set);
    int BlockHasHandedElements(int n) const;
    int BlockHasModelPrice(int block, int model, HFILE file) const;
    int GetFirstElementOfBlock(int n, ELEMENT* element) const;
    int AddScriptBlock(const char* categoryCode, const char* blockCode, const char* script);
    int FillListCtrlCategories(HWND control) const;

    // Elements, decors and element price rows (catalog_elements.cpp, catalog_decors.cpp,
    // catalog_pricerows.cpp)
    // ---
    int CompareReferences(const char* a, const char* b) const;
    int GetElementRank(int category, int rank, int index, HFILE file) const;
    int GetElementByRanks(ELEMENT* element, int category, int rank, int index, HFILE file) const;
    int EltFromRank(int32_t n, int16_t* category, int16_t* rank, int16_t* index) const;
    int GetSortedElement(int position, ELEMENT* element, int32_t* rank, HFILE file) const;
    int GetBlockElement(ELEMENT* element, int category, int rank, int index) const;
    int GetElementsForObject(LIST* elements, int32_t category, int32_t rank, int32_t* firstRank,
                             HFILE file) const;
    int GetElementNearestDims(int category, int rank, const POINT3D* wanted) const;
    int FindElementWithHanding(int category, int rank, int index, int handing) const;
    int FindOtherHandElement(const void* object, void* copy, HFILE file) const;
    int ElementHasModelPrice(int block, int index, int model, HFILE file) const;
    int AddElementToBlock(const char* blockCode, const char* reference, int handing, int width,
                          int depth, int height, int32_t price);
    int ExportElementImage(const char* catalogueName, int32_t element, int objectFlag,
                           int viewMode, const char* fileName, int width, int height,
                           const char* background, int setting1, int setting2, int setting3);
    int BSearchUserRef(const char* reference, uint16_t handing, int16_t category, int16_t rank,
                       ELEMENT* element, int32_t* position, HFILE file) const;
    int FindBestElement(int block, const POINT3D* wanted, int choice, int modelChoice,
                        int otherChoice, int handing, ELEMENT* element, int16_t* rank,
                        int16_t* indexInCategory, int16_t* index, HFILE file) const;
    static int CopyBlockElements(HFILE file, CATALOG* source, int sourceCategory, int sourceRank,
                                 CATALOG* destination, int destinationCategory,
                                 int destinationRank);
    static int CopyElementPrices(HFILE file, CATALOG* source, int sourceCategory, int sourceRank,
                                 int index, CATALOG* destination, int destinationCategory,
                                 int destinationRank, int destinationIndex);
    static int RelinkElement(HFILE file, const CATALOG* source, ELEMENT* element,
                             const CATALOG* destination);

    // 2D and 3D geometry lists and shapes (catalog_geolists.cpp, catalog_shapes.cpp,
    // catalog_alk.cpp)
    // ---
    int Add2DDrawing(const char* name);
    int Add3DDrawing(const char* name);
    static const uint8_t* GetDefault3DDrawing();
    int Get2DDrawingNb(int set, HFILE file) const;
    int Get2DDrawingData(int set, int drawing, void* record, LIST* primitives, VLIST* clusters,
                         HFILE file) const;
    int Get3DDrawingData(int drawing, void* record, LIST* primitives, VLIST* clusters,
                         HFILE file) const;
    int Get2DPrimitive(int set, PRIMITIVE* out, int drawing, int index, HFILE file) const;
    PRIMITIVE* Use2DPrimitive(int set, int drawing, int index) const;
    PRIMITIVE* Use2DPrimitiveData(int set, int rank, VPOINT2D** slots, int32_t* count) const;
    PRIMITIVE* Use2DPrimitiveDataAt(int set, int drawing, int index, VPOINT2D** slots,
                                    int32_t* count) const;
    PRIMITIVE* Use3DPrimitiveData(int rank, VPOINT3D** slots, int32_t* count) const;
    PRIMITIVE* Use3DPrimitiveDataAt(int drawing, int index, VPOINT3D** slots, int32_t* count) const;
    int16_t* Use2DDrawingPair(int set, int rank) const;
    int Get2DDrawingPair(int set, int rank, int16_t* pairSet, int16_t* pairDrawing) const;
    int Set2DDrawingPair(int set, int rank, int pairSet, int pairDrawing);
    int16_t* Use2DPrimitiveShortField(int code, int set, int drawing, int index) const;
    int Build2DPrimitive(int set, int drawing, int kind, int drawingValue, int colourClass,
                         int texture, const VPOINT2D* position, const VPOINT2D* dimension,
                         const VPOINT2D* points, int n);
    int Build3DPrimitive(int drawing, int kind, int value, int colourClass, int texture,
                         const VPOINT3D* position, const VPOINT3D* dimension,
                         const VPOINT3D* points, int n);
    int Add2DPrimitiveFromPoints(int set, int drawing, const PRIMITIVE* primitive,
                                 const POINT2D* points, int n);
    int InsertPacked2DPrimitive(const PRIMITIVE* primitive, const POINT2D* points, int n, int set,
                                int drawing);
    int Insert3DPrimitive(const PRIMITIVE* primitive, const POINT3D* points, int n,
                          const BOX3D* box, int drawing, int index);
    int Add2DFrameRectangle(int drawing);
    int Copy2DDrawingPrimitives(int fromSet, int from, int toSet, int to, int clear);
    int Clear2DDrawing(int set, int drawing);
    int Set2DPrimitiveType(int kind, int set, int drawing, int index);
    int Move2DPrimitives(int set, int drawing, int first, int last, const VPOINT2D* offset);
    int Get2DPointParams(LIST* out, int set, int drawing, int primitive) const;
    int Get2DPlacedPoints(LIST* out, int set, int drawing, int primitive, int32_t x, int32_t y,
                          int32_t width, int32_t depth, double angle) const;
    int Has2DHandle(int set, int drawing, int handle) const;
    int Has2DFlaggedPrimitive(int set, int drawing) const;
    int Resize2DOffsets(int set, int drawing, int reference, int32_t oldSize, int32_t newSize,
                        int standardOnly);
    int Collect2DRefs(int set, int drawing, LIST* refs, LIST* sizes, LIST* axes) const;
    int Check2DCalls(int set, int drawing, int repair);
    // The primitive's text, read through file when the catalogue is read on demand.
    int Get2DPrimitiveText(int set, int rank, LIST* text, HFILE file = 0) const;
    int Set2DPrimitiveText(int set, int rank, const char* text);
    int Find2DDrawingByName(const char* name, int set, int16_t* index) const;
    int Find2DDrawingLike(const char* name, const LIST* primitives, const VLIST* clusters, int set,
                          int16_t* index) const;
    int FindDrawingByCode(int list, const char* text);
    int Redirect2DDrawingRefs(int set, int drawing, int newSet, int newDrawing);
    int Merge2DDrawingDuplicates();
    int PurgeUnused2DDrawings();
    int Convert2DDrawingUnit(int set, int drawing, int unitRank);
    int Find3DDrawingByName(const char* name, int16_t* index) const;
    int Find3DDrawingLike(const char* name, const LIST* primitives, const VLIST* clusters,
                          int16_t* index) const;
    int Redirect3DDrawingRefs(int drawing, int newDrawing);
    int Merge3DDrawingDuplicates();
    int PurgeUnused3DDrawings();
    int Convert3DDrawingUnit(int drawing, int unitRank);
    int Get3DDecorPosNb(int drawing) const;
    int Get3DDecorPosition(int drawing, int n, PRIMITIVE* primitive, VPOINT3D* points) const;
    int RemovePrimitiveOf3D(int drawing, int primitive);
    int Find3DGroupHead(int drawing, int primitive) const;
    int Set3DPrimitiveType(int kind, int drawing, int primitive);
    int16_t* Use3DCallIndex(int rank) const;
    int Get3DCallIndex(int rank) const;
    int Set3DCallIndex(int rank, int value);
    int Get3DPairValues(int rank, int16_t* first, int16_t* second) const;
    int Set3DPairValues(int rank, int first, int second);
    int16_t* Use3DPrimitiveShortField(int code, int drawing, int primitive) const;
    int Get3DPrimitiveText(int rank, LIST* text, HFILE file = 0) const;
    int Set3DPrimitiveText(int rank, const char* text);
    int ExtrudeFace(int drawing, int primitive, const VPOINT3D* offset);
    int AddFaceStrip(int drawing, int primitive, const LIST* points);
    int Move3DPrimitives(int drawing, int first, int last, const VPOINT3D* offset);
    int Shift3DPrimitivePoints(int drawing, int primitive, int backwards);
    int ReverseLikeFace(int drawing, int face, HWND window, int top);
    int Reduce3D(int drawing, int primitive, int trianglesOnly, HWND window);
    int Get3DPointParams(LIST* out, int drawing, int primitive) const;
    int Get3DPlacedPoints(LIST* out, int drawing, int primitive, int32_t dx, int32_t dy, int32_t dz,
                          int32_t width, int32_t depth, int32_t height, double az, double ax,
                          double ay) const;
    int Has3DFlaggedPrimitive(int drawing) const;
    int Resize3DOffsets(int reference, int32_t oldSize, int32_t newSize, int onlyFlagged);
    int Collect3DRefs(int drawing, LIST* refs, LIST* sizes, LIST* axes) const;
    int Check3DCalls(int drawing, int repair);
    int ImportALK(const char* fileName, int kind, int* drawing2D, int* drawing3D);

    // Families and textures tables, finish resolution (catalog_families.cpp,
    // catalog_textures.cpp, catalog_finish.cpp)
    // ---
    // Textures (list 4): look-ups, equal and colour textures, pens and brushes of slots.
    int FindTexture(const char* code, int kind, int32_t* first, int32_t* count) const;
    int FindTextureByNumber(int number) const;
    int FindTextureByColours(const struct SPEN* pen, const struct SBRUSH* brush, int from) const;
    int FindOrAddColourTexture(const struct MATERIAL* material, const char* name, int* count,
                               int* from);
    int FindEqualTexture(const void* material, const void* render) const;
    int RemoveUnusedEqualTextures(const void* material, const void* render);
    int GetTexturePensAndBrushes(const int16_t* slots, int count, struct SPEN* pens,
                                 struct SBRUSH* brushes, HFILE file) const;
    int GetBlockChoicePensAndBrushes(const int16_t* choices, int count, int16_t* slots,
                                     struct SPEN* pens, struct SBRUSH* brushes, HFILE file) const;
    int GetModelFinishPensAndBrushes(int model, const int16_t* choices, int count, int base,
                                     struct FINISHSLOTS* slots, struct FINISHSLOTS* handles,
                                     LIST* handleRecords, LSSHORT* decorSets, HFILE file) const;
    int GetFinishPensAndBrushes(int base, const int16_t* blockChoices, int blockCount, int model,
                                const int16_t* modelChoices, int modelCount,
                                struct FINISHSLOTS* block, struct FINISHSLOTS* modelSide,
                                struct FINISHSLOTS* handles, LIST* handleRecords,
                                LSSHORT* decorSets, HFILE file) const;
    int GetSampleTextureSlots(int choice, int position, LSSHORT* out) const;
    int GetSampleModelTextureSlots(int choice, int position, LSSHORT* out) const;
    int ConvertColourPairs(const uint32_t* colours, const int32_t* materials, int count,
                           int16_t* slots, uint8_t* patterns);
    // Finish configurations as texts and codes (catalog_finish.cpp). Texts are written into
    // buffers of `size` bytes; a finish code takes 16 bytes, a name 31, a chain number 8.
    int GetOptionFinishes(int finishType, int kind, LSSHORT* out, HFILE file) const;
    int GetFinishIdAt(int finishTypeId, int n, HFILE file) const;
    int GetFinishPosition(int finishTypeId, int finishId, HFILE file) const;
    int ReadFinishesConfig(LSSHORT* types, LSSHORT* finishes, const char* typesText,
                           const char* positionsText, HFILE file) const;
    int WriteFinishesConfig(const LSSHORT* types, const LSSHORT* finishes, char* typesText,
                            char* positionsText, HFILE file, int size = 32768) const;
    int ParseFinishesConfig(int16_t* model, LSSHORT* modelTypes, LSSHORT* modelFinishes,
                            LSSHORT* blockTypes, LSSHORT* blockFinishes, const char* typesText,
                            const char* positionsText, HFILE file) const;
    int WriteFinishesConfigFromParts(int model, const LSSHORT* modelTypes,
                                     const LSSHORT* modelFinishes, const LSSHORT* blockTypes,
                                     const LSSHORT* blockFinishes, char* typesText,
                                     char* positionsText, HFILE file, int size = 32768) const;
    int ModifyFinishesConfig(char* typesText, char* positionsText, int line, int position,
                             HFILE file, int size = 32768) const;
    int ReadFinishesFromCodes(const char* codes, int16_t* model, LSSHORT* modelFinishes,
                              LSSHORT* blockFinishes, unsigned usable, int block, HFILE file) const;
    static int WriteFinishCodes(const CATALOG* catalogue, char* text, int model,
                                const LSSHORT* modelFinishes, const LSSHORT* blockFinishes,
                                HFILE file, int size = 32768);
    int GetFinishTypeHead(int finishTypeId, void* record, HFILE file) const;
    int GetFinishTypeName(int finishTypeId, char* buffer, HFILE file, int size = 32) const;
    int GetFinishCodeAndName(int finishId, char* code, char* name, HFILE file) const;
    int GetFinishCodeAndNameByRanks(int finishTypeId, int n, char* code, char* name,
                                    HFILE file) const;
    int GetFinishTypeChainText(int finishTypeId, char* buffer, HFILE file) const;
    static int SetPriceForReference(struct VARIANTBASE* item, const char* reference, int32_t price);

    // Block script language, block calls, components (catalog_script.cpp, catalog_calls.cpp,
    // catalog_components.cpp)
    // ---
    int MarkUnknownCodes(LIST* text, int list, int hint) const;
    int CheckBlockCalls(const struct LSBLOCKCALL* calls, int block) const;
    int WriteBlockCalls(const struct LSBLOCKCALL* calls, LIST* text) const;
    int ExpandBlockScript(int block, int setName, int setDescription); // catalog_expand.cpp
    int SetTextureFromCode(PRIMITIVE* primitive, int finishTexture, const char* texture) const;
    static int Set3DDrawingFromCall(void* drawing, const struct BLOCKCALL* call,
                                    const CATALOG* catalogue);
    int GetComponentVisibleRank(int block, int index) const;
    int ComponentFromCall(const struct BLOCKCALL* call, void* component, int callIndex,
                          int category, int rank, const BLOCK* parent) const;
    int SelectComponentElement(void* component, int rank, const POINT3D* wanted, int handing,
                               int options, HFILE file) const;
    int UpgradeComponents();
    int GetPlacement(int category, int rank, int index, const POINT3D* origin, const double* angles,
                     struct PLACEMENT* placement) const;
    int AddPlacements(int category, int rank, int index, int handing, const POINT3D* origin,
                      const double* angles, LIST* out) const;

    // Queries by name, catalogue list, chooser and packs, pictures of items (catalog_query.cpp,
    // catalog_list.cpp, catalog_pictures.cpp)
    // ---
    int ResyncElementRanks(const char* reference, uint16_t flags, int32_t* category, int32_t* block,
                           int32_t* element, int32_t* index, BLOCK* blockOut,
                           ELEMENT* elementOut) const;
    int FindBlockForDims(int category, int subKind, int choice, int width, int depth,
                         int32_t* block, int32_t* element, HFILE file) const;
    int GetBlocksDimsRange(int category, int subKind, int choice, int32_t* range, HFILE file) const;
    int GetDrawingPointAndAngle(int drawing, const POINT3D* size, const double* scale,
                                POINT2D* point, double* angle, HFILE file) const;
    int GetModelFinishesOfType(int finishType, LSSHORT* ranks, LIST* records, HFILE file) const;
    int GetBlockFinishesOfType(int finishType, LSSHORT* ranks, LIST* records, HFILE file) const;
    int GetLinearArticles(LIST* out, HFILE file) const;
    int GetPrimitiveMaterial(int colour, int texture, int level, const PRIMITIVE* primitive,
                             struct DRAWPRIM* record, int flags, HFILE file) const;
    static void ClearConstantRecord(void* record);
    int DrawItem(const char* path, int set, int drawing2D, int drawing3D, const POINT3D* sizes,
                 int kind, int finishOption, int block, const struct SPEN* pens,
                 const struct SBRUSH* brushes, int decorBlock, int model,
                 const int16_t* modelChoices, int modelChoiceCount, const int16_t* blockChoices,
                 int blockChoiceCount, int drawFlags, int syncPoints, int extraFlags, HDC dc,
                 const RECT* target, HFILE file);
    int DrawItemInWindow(const char* path, int set, int drawing2D, int drawing3D,
                         const POINT3D* sizes, int kind, int finishOption, int block,
                         const struct SPEN* pens, const struct SBRUSH* brushes, int decorBlock,
                         int model, const int16_t* modelChoices, int modelChoiceCount,
                         const int16_t* blockChoices, int blockChoiceCount, int drawFlags,
                         int syncPoints, int extraFlags, HWND window, HFILE file);
    int ExportItemImage(const char* path, int set, int drawing2D, int drawing3D,
                        const POINT3D* sizes, int kind, int finishOption, int block,
                        const struct SPEN* pens, const struct SBRUSH* brushes, int decorBlock,
                        int model, const int16_t* modelChoices, int modelChoiceCount,
                        const int16_t* blockChoices, int blockChoiceCount, int drawFlags,
                        int syncPoints, int extraFlags, const char* fileName, int width, int height,
                        int factor, HFILE file);
    int ExportElementPricesText(const char* path) const;

    // Conversion to the other format, element-per-line form, wizards (catalog_tessark.cpp,
    // catalog_perline.cpp, catalog_wizards.cpp)
    // ---
    void SetModelsReadyForTessarkFormat(const char* path);
    void SetFamiliesReadyForTessarkFormat(const char* path);
    void PrepareForTessarkModels(const char* path);
    int ConvertToPerLineForm();
    int ConvertFromPerLineForm();
    int CreateWizardControls(int definition, HWND parent) const;
    int GetControlText(int definition, int control, char* buffer, int size) const;
    int GetControlLabelText(int definition, int control, char* buffer, int size) const;
    int GetWizardAttribute(int definition, int control, int field, int line, const char* name,
                           char* buffer, int size) const;
    int SetWizardAttribute(int definition, int control, int field, int line, const char* name,
                           const char* value);
    int LoadControlTexts(int definition);
    int StoreControlTexts(int definition);
    int FreeControlTexts(int definition);
    int NumberClones();

    // Script expansion, coherence, user scripts, directives (catalog_expand.cpp,
    // catalog_directives.cpp, catalog_coherence.cpp)
    // ---
    int ExpandDimensionMarkers(const char* text, const VPOINT3D* size, int decimals,
                               LIST* out) const;
    int BuildScriptTexts(int block, const struct LSBLOCKCALL* calls, char* name, LIST* description,
                         int language) const;
    int SetScriptTexts(const char* script, int block, int setName, int setDescription,
                       int language);
    int ExpandDirectiveMarkers(char* text, int list, int cluster, int item) const;
    int OpenItemUrl(int list, int cluster, int item, HWND window, int testOnly, HFILE file) const;
    int GetUserScriptCategory() const;
    int AddUserScriptBlock(int element);
    int GetUserScriptElement(int element, const char* script, int* created);
    int SetStandardNumberingLevel(int level);
    int UnnumberEntities(int down);
    int CheckClusterLists() const;
    int CheckClusterCounts() const;
    int DanglingComponent(const void* component) const;
    int RemoveDanglingComponents();

    // Block-call primitives, anchors and script angles (catalog_expand.cpp)
    // ---
    // The values of the catalogue constants (list 67) numbered by 16 {number, value} pairs;
    // 0x80000000 for a pair without number or an unknown constant (catalog_anchors.cpp).
    int FillConstVal(int32_t* table, const int16_t (*pairs)[2]) const;
    // Appends the anchors (side 0: left, right) or receivers (side 1: left, right) of a
    // set-0 drawing whose decor flag 0x40 matches `decor`, as ANCHORITEM, their offsets tied
    // to an overridden constant resized to the call's value (catalog_anchors.cpp).
    int CollectAnchorPrimitives(int drawing, const int16_t (*pairs)[2], int side, LIST* out,
                                int decor) const;
    // Every non-standard block's 3D drawing takes the view angles of its script's first call.
    int RefreshScriptAngles();

    // Script texts, model scripts, unused standard blocks, outside programs
    // (catalog_directives.cpp, catalog_modelscript.cpp)
    // ---
    int GetScriptTextsState(int block, int* nameIsScripted, int* descriptionIsScripted) const;
    int RefreshScriptTexts(int block, int language);
    int ParseModelScript(LIST* records, const char* text) const;
    int ExpandModelScript(int model);
    int RemoveUnusedStandardBlocks();
    int ListScriptMenu(LIST* out, int n, const int* blocks) const;

    // Numbering with the base catalogue, working form, coherence (catalog_numbering.cpp,
    // catalog_coherence.cpp)
    // ---
    int RenumberEntities();
    int NeedsRenumbering() const;
    int GetFirstOwnEntity(int list) const;
    int SyncNumberingWithBase(const char* path);
    int PrepareNumberingForSave(const char* path);
    static int IsBaseCatalogueNewer(const CATALOG* header);
    int CheckWorkingForm() const;

    // Constraint records, item lengths, call constants, script menu (catalog_constraints.cpp)
    // ---
    // Whether a record lets the component of 1-based visible rank `rank` be present (present
    // set) or absent; and, when the record decides it, whether that component must be
    // present (1 with *present set, 0 when the record says nothing of it).
    static int ConstraintAllows(const struct CONSTRAINT* record, int rank, int present);
    static int ConstraintState(const struct CONSTRAINT* record, int rank, int* present);
    // Converts the length fields of one item of a list from the catalogue's unit to the unit
    // of rank `unit`; 0 for no item or an unknown unit.
    int ConvertItemLengths(int list, void* item, int unit) const;
    // Reads a whole regular file into `bytes` and describes it: its name without folder and
    // its last write time. 0 when the file is not a regular file that opens and reads.
    int InitFileDescFromFile(struct FILEDESC* desc, TLIST<unsigned char>* bytes,
                             const char* path) const; // catalog_embedded.cpp
};

#pragma pack(pop)

static_assert(sizeof(CATALOG) == kCatalogRecordSize);
static_assert(offsetof(CATALOG, name) == 18);
static_assert(offsetof(CATALOG, fileHandle) == 76);
static_assert(offsetof(CATALOG, baseTitle) == 84);
static_assert(offsetof(CATALOG, base) == 232);
static_assert(offsetof(CATALOG, catalogFlags) == 242);
static_assert(offsetof(CATALOG, dico) == 248);
static_assert(offsetof(CATALOG, lists316) == 316);
static_assert(offsetof(CATALOG, version) == 1272);
static_assert(offsetof(CATALOG, directory) == 1293);
static_assert(offsetof(CATALOG, unitRank) == 1319);
static_assert(offsetof(CATALOG, extendedFlags) == 1330);
static_assert(offsetof(CATALOG, fileSize) == 1338);
static_assert(offsetof(CATALOG, lists1350) == 1350);
static_assert(offsetof(CATALOG, lists1620) == 1620);

// Offsets of the current-item slots used here.
constexpr int kSlotCategory = 116;
constexpr int kSlotBlock = 118;
constexpr int kSlotElement = 120;
constexpr int kSlotTexture = 122;
constexpr int kSlotModel = 124;
constexpr int kSlotModelType = 126;
constexpr int kSlotHandleType = 128;
constexpr int kSlotModelChoice = 130;
constexpr int kSlotHandleChoice = 132;
constexpr int kSlotFamily = 134;
constexpr int kSlotBlockType = 136;
constexpr int kSlotBlockChoice = 138;
constexpr int kSlotConstant = 140;
constexpr int kSlot3DDrawing = 142;   // int16
constexpr int kSlot3DPrimitive = 144; // int32
constexpr int kSlotGeometrySet = 148;
constexpr int kSlot2DDrawing = 150;
constexpr int kSlot2DPrimitive = 152; // int32

// Ten built-in texture names stand for the ranks count(list 4) + i in searches by name.
constexpr int kBuiltinTextureCount = 10;
const char* CATALOG_BuiltinTextureName(int i);
int CATALOG_BuiltinTextureCode(int i);
// Sixteen built-in block codes resolve to the pseudo-blocks -2 .. -17.
constexpr int kBuiltinBlockCount = 16;
const char* CATALOG_BuiltinBlockName(int i);
// The one comparison of names and codes without regard to case (Windows-1252 folding).
int CATALOG_EqualNoCase(const char* a, const char* b);
// Whether a model finish type kind is a handle kind.
int IsHandleType(int kind);
// Forgets what the look-ups keep per catalogue (called when a catalogue dies).
void CATALOG_ForgetLookupCache(const CATALOG* catalogue);

// The record offset of a fixed list's header (0-65), -1 otherwise.
int CATALOG_ListOffset(int list);
// Field descriptors of a list (0-71, or a geometry list); count in *n.
const CATFIELD* CATALOG_ListFields(int list, int* n);

// Base catalogues are kept by handle: the record holds a 32-bit handle, never a pointer.
uint32_t CATALOG_RegisterBase(CATALOG* base);
CATALOG* CATALOG_BaseFromHandle(uint32_t handle);
void CATALOG_ForgetBase(uint32_t handle);
// Whether a pointer names a catalogue the engine has alive (created or loaded, not destroyed).
int CATALOG_IsAlive(const CATALOG* catalogue);
void CATALOG_MarkAlive(const CATALOG* catalogue, int alive);
// A plain file name or title: not empty, shorter than size, no folder separator, ':' or "..".
int CATALOG_IsPlainFileName(const char* name, int size = 32);
