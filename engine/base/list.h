// LIST: the engine's one growable array of fixed-size items, and the 20-byte header that is
// also the unit of its binary files. Its data field is a global-heap handle (never a native
// pointer), so the header reads and writes byte for byte. A header read from a file may
// leave its items there: the data field then holds the file offset of item 0, and the
// operations taking a file handle (> 0) read items from the open file.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)

// Sort key: field offset, reserved 0, key type (0 u8, 1 s16, 2 u16, 3 s32, 4 u32,
// 5 double, 6 NUL-terminated text with the locale comparison), order (0 up, 1 down).
struct LSTKEY {
    int16_t offset;
    int16_t reserved;
    uint8_t type;
    uint8_t order;
};

struct LSCHAR;

struct ORVEX_API LIST {
    int32_t count;     // items in use
    int16_t reserved1; // 0, never read
    int16_t growStep;  // spare items added at each growth; also the shrink threshold
    int32_t capacity;  // items the block can hold
    int16_t itemSize;  // bytes per item
    int16_t reserved2; // 0, never read
    uint32_t data;     // heap handle of the block (capacity * itemSize + 1 bytes), or a
                       // file offset for a list left in its file

    // Life and size
    void Create(int growStep, int itemSize);
    int Alloc();
    int AllocWithSizes(int growStep, int itemSize);
    void Destroy();
    int Clear();
    int ReserveItems(int n);
    void* NewItems(int n); // n = 0 gives the non-null marker (void*)1, list untouched
    int SetItemSize(int size);
    int SetNb(int n, const void* item);
    int Copy(const LIST* source, HFILE fileHandle);
    int Concat(const LIST* source, HFILE fileHandle);
    int SetItems(const void* items, int n);

    // Adding, inserting, removing
    int AddItem(const void* item);
    int AddItems(const void* items, int n);
    int AddItemUnic(const void* item);
    int DuplicateItems(int first, int n);
    int InsertItem(const void* item, int pos);
    int InsertItems(const void* items, int n, int pos);
    int InsertFilledItems(const void* item, int pos, int n);
    int RemoveItem(int pos);
    int RemoveItems(int first, int n);
    int RemoveItemRanges(const int32_t* firsts, const int32_t* counts, int n);
    int OldMoveItem(int from, int before);
    int MoveItem(int from, int to);
    int MoveItems(int from, int before, int n);
    int ReplaceItemsAt(int pos, int n, const void* items, int m);
    int ReplaceItems(const void* pattern, int n, const void* replacement, int m); // 1: none
    int PutItem(const void* item, int i, HFILE fileHandle);
    int PutItems(const void* items, int n, int pos);
    int FillItems(const void* item, int pos, int n);
    int CopyItemsWithin(int from, int n, int to);
    int SwapItems(int i, int j);
    int ItemsMemMove(int toOffset, int fromOffset, int n);
    int ItemsMemSet(int offset, int value, int n);
    int ReverseItems(int first, int n);
    int CircularPermut(int n);

    // Reading
    int GetItem(void* buffer, int i, HFILE fileHandle) const;
    int GetItemField(void* buffer, int i, int fieldOffset, int n, HFILE fileHandle) const;
    int GetItems(void* buffer, int first, int n, HFILE fileHandle) const;
    int GetItemsByIndex(LIST* target, const uint16_t* indexes, int n, HFILE fileHandle) const;
    int RankFromItemPtr(const void* address) const;
    bool operator==(const LIST& other) const;

    // Direct access to the block (valid until the list grows, shrinks or is destroyed)
    void* UseItems() const;     // address of item 0, null without a block
    void* UseItem(int i) const; // address of item i (0 <= i < count), else null

    // Searching
    int FindItem(const void* key, int fieldOffset, int length) const;
    int FindItemInRange(const void* key, int first, int n, int fieldOffset, int length) const;
    int FindLastItem(const void* key, int fieldOffset, int length) const;
    int ContainsItems(const void* items, int n) const;
    int SearchString(const char* text, int fieldOffset, int start) const;
    int SearchFixedField(const void* bytes, int fieldOffset, int length, int start) const;
    int BuildSortIndex(int start, int fieldOffset, int length, int descending,
                       uint16_t* index) const;
    int BSearchItem(const void* key, int fieldOffset, int length, const uint16_t* index,
                    int32_t* found) const;
    int IsLooped() const;

    // Sorting
    int SortItems(const LSTKEY* keys, int keyCount, int first, int n);
    int Sort(int fieldOffset, int keyType, int descending);
    int QuickSort(int (*compare)(const void*, const void*));
    int QuickSortRange(int first, int n, int (*compare)(const void*, const void*));
    int QuickSortOnField(int fieldOffset, int length, int keyType, int descending);

    // Closing figures
    int Loop();
    int Unloop();

    // Text-buffer use (item size 1)
    int AddStringChars(const char* text);
    int AddString(const char* text);
    int AddResourceString(int id, HMODULE module);
    int NewLines(int n);
    int AddLine(const char* text);
    int WordBreak(int width);
    int ReplaceNewLines(const char* text);
    int AddTextLines(const char* text, int firstLine, int lastLine, const char* newLine);
    int AddTabbedFields(const LIST* source, int first, int n, int fieldA, int fieldB,
                        HMODULE module, int resourceId);
    // Tag pairs in the text (string_tags.cpp)
    int SetTagValue(const char* tag, const char* value);

    // Files. A header read from a file is used only when 0 <= count <= capacity, item size
    // > 0 and the items fit in the rest of the file; else the read gives 0, list unchanged.
    int Write(HFILE fileHandle) const;
    int Read(HFILE fileHandle);
    int AllocAndRead(HFILE fileHandle);
    int WriteWithHeader(HFILE fileHandle) const;
    int WriteWithHeaderAndClear(HFILE fileHandle);
    int ReadWithHeader(HFILE fileHandle);
    int LoadData(const char* fileName);
    int LoadWithHeader(const char* fileName);
    int SaveFile(const char* fileName, int withHeader, int withItems, int append) const;
    int SaveWithHeader(const char* fileName) const;
    int SaveData(const char* fileName) const;
    int SaveDataEx(const char* fileName, int append) const;
    int OpenLockedFile(const char* fileName, HFILE* handle);
    int SaveLockedFile(const char* fileName, HFILE handle) const;
    static int CloseLockedFile(HFILE handle);
};

// Typed item lists: a LIST whose items are of one type. They add no field.
struct ORVEX_API LSCHAR : LIST {};
// An XML text being written (items of 1 byte, grow step 256); operations in xml.h.
struct XMLPAIR;
struct ORVEX_API LSXML : LIST {
    int AddEscapedText(const char* text);
    int AddIndent(int level);
    int AddTagBegin(const char* tag, const char* attributes, int level, int newLine);
    int AddTagEnd(const char* tag, int level, int newLine);
    int AddSimpleLineElement(int level, const char* tag, const char* value);
    int AddSimpleLineElement(int level, const char* tag, int32_t number);
    int AddSimpleLineElements(int level, const XMLPAIR* pairs, int n);
    int AddSimpleLineElementsInTag(int level, const XMLPAIR* pairs, int n, const char* tag,
                                   const char* attributes);
    int AddTextLine(int level, const char* prefix, const char* text, const char* suffix);
    int GetDeclaration(char* out, int size) const;
    // The text with its declaration saved whole at path: 1, or 0 with last error set (1 with
    // ERROR_WRITE_FAULT when written but the folder's flush failed after it).
    int Save(const char* path) const;
};
struct ORVEX_API LSSHORT : LIST {
    int ToTextList(LIST* target) const;
    int ToString(char* text, int maxLength) const;
    int FromString(const char* text);
};
struct ORVEX_API LSLONG : LIST {
    int ToTextList(LIST* target) const;
    int ToString(char* text, int maxLength) const;
    int FromString(const char* text);
};
struct ORVEX_API LSRANKNB : LIST {
    // Index of the estimate entry of that object, -1 when none (estimate_lists.cpp).
    int FindItemFromObjectRank(long rank) const;
};
struct ORVEX_API LSPOINT3D : LIST {};

// A LIST whose item type is fixed at compile time; the header is unchanged.
template <class T> struct TLIST : LIST {
    void Create(int step) { LIST::Create(step, int(sizeof(T))); }
    T* Use(int i) const { return static_cast<T*>(UseItem(i)); }
    T* UseAll() const { return static_cast<T*>(UseItems()); }
    int Add(const T& item) { return AddItem(&item); }
    int Get(T& out, int i, HFILE fileHandle = 0) const { return GetItem(&out, i, fileHandle); }
};

#pragma pack(pop)

static_assert(sizeof(LSTKEY) == 6);
static_assert(sizeof(LIST) == 20);
static_assert(sizeof(LSSHORT) == 20);

// Grow steps of the typed lists, as their users create them.
constexpr int kLsCharStep = 256;
constexpr int kLsShortStep = 132;
constexpr int kLsLongStep = 70;
constexpr int kLsRankNbStep = 23;
constexpr int kLsPoint3DStep = 25;

namespace orvex {
// The text a character list holds: its bytes up to the first NUL (or all of them).
std::string ListText(const LIST& list);
// Whether the open file holds items first .. first + n - 1 of a list left in it (its data
// field the file offset of item 0): checked before room is made for them.
bool ListFileHolds(const LIST& list, int first, int n, HFILE fileHandle);
} // namespace orvex

// Memory helpers
ORVEX_API void* MM0(void** holder, int n);
ORVEX_API int MM1(void** holder);
ORVEX_API int MM3(const void* bytes, int n);
ORVEX_API char* MM4(int n);
ORVEX_API void MM5(void** holder);
ORVEX_API void MEMORY_ShiftBlock(void* address, int shift, int n);

// A LIST created here and destroyed on every way out.
struct ScopedList {
    LIST l;
    ScopedList(int step, int size) { l.Create(step, size); }
    ~ScopedList() { l.Destroy(); }
    ScopedList(const ScopedList&) = delete;
    ScopedList& operator=(const ScopedList&) = delete;
};
