// LIST: growable array of fixed-size items in one global-heap block.
//
// The block always holds capacity x item size + 1 bytes; the extra byte stays zero, so a
// text buffer whose last item is a character still ends in a NUL. Every access to the block
// first checks that the heap block behind the data field is at least that large: a header
// damaged or read from a file can then give wrong items, never a read outside the block.
#include "engine/base/list.h"

#include "engine/base/hooks.h"
#include "engine/base/string.h"
#include "engine/base/file.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The ceiling counts the guard byte too, so a list of 1-byte items can have at most INT32_MAX - 1
// of them. Keeping a block within 31 bits also lets one 32-bit file call carry all its items.
constexpr int64_t kMaxBlockBytes = INT32_MAX;

// A zero or negative growStep means no spare room: growth then adds just the items asked for, and
// Shrink cuts the block back to the exact count.
int Step(const LIST& l) {
    return l.growStep > 0 ? l.growStep : 0;
}

// Works in 64 bits so that a product too large for a block can be compared with kMaxBlockBytes
// instead of wrapping. A capacity of 10 items of 4 bytes gives 41; a capacity of 0 still gives 1,
// the guard byte alone, and negative figures count as 0.
int64_t BlockBytes(int64_t capacity, int itemSize) {
    return (capacity > 0 ? capacity : 0) * (itemSize > 0 ? itemSize : 0) + 1;
}

// Address of the list's block when it owns one that covers its capacity, else null. The
// address stays valid until the block is re-sized or freed (blocks never move otherwise).
char* Block(const LIST& l) {
    if (!l.data || l.itemSize <= 0 || l.capacity < 0) return nullptr;
    SIZE_T size = 0;
    void* p = platform::HeapPeek(l.data, &size);
    if (!p) return nullptr;
    // A block larger than the header needs is accepted. That happens when SetItemSize could not
    // give memory back, or when the heap rounds sizes up.
    if (int64_t(size) < BlockBytes(l.capacity, l.itemSize)) return nullptr;
    return static_cast<char*>(p);
}

// A usable in-memory list: sane counts, and items present when there are any.
char* Items(const LIST& l) {
    // Adds the count check to Block. An empty list that has no block yet also gives null here, so
    // a caller that accepts empty lists must look at count before it takes null for a failure.
    if (l.itemSize <= 0 || l.count < 0 || l.count > l.capacity) return nullptr;
    return Block(l);
}

// Checks the header figures alone and never the block. It therefore also suits a list whose items
// lie in a file and whose data field is an offset.
bool Sane(const LIST& l) {
    return l.itemSize > 0 && l.count >= 0 && l.count <= l.capacity;
}

// Re-sizes the block to newCapacity items; the list is unchanged when that fails.
bool Resize(LIST& l, int64_t newCapacity) {
    // The size is worked out before either limit is tested, which 64-bit figures allow. After a
    // success the block may stand elsewhere, so an address taken earlier must be fetched again
    // through Block.
    int64_t bytes = BlockBytes(newCapacity, l.itemSize);
    if (newCapacity > INT32_MAX || bytes > kMaxBlockBytes) return false;
    if (!GlobalReAlloc(l.data, SIZE_T(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT)) return false;
    l.capacity = int32_t(newCapacity);
    // The extra byte is the text buffer's guard NUL; a shrink may have left an item there.
    if (char* b = static_cast<char*>(GlobalLock(l.data))) {
        // Shrinking ten 4-byte items to five gives bytes = 21, and b[20] was until now the first
        // byte of item 5. Without this store the guard would hold a piece of that item.
        b[bytes - 1] = 0;
        GlobalUnlock(l.data);
    }
    return true;
}

// Makes room for n more items by the growth rule and returns the block, or null (list
// unchanged, the out-of-memory box shown) when memory runs out.
char* Room(LIST& l, int n) {
    // Makes room only: count stays as it is, and the caller raises it once the new items are
    // written. A failure between the two then leaves just unused capacity behind.
    if (n < 0 || l.itemSize <= 0 || l.count < 0) return nullptr;
    int64_t need = int64_t(l.count) + n;
    if (need > INT32_MAX) return nullptr;
    // The first addition to a created list arrives here, since Create allocates nothing. Capacity
    // is set before Alloc because Alloc takes the size of the block from that field.
    if (!l.data) {
        int64_t capacity = need + Step(l);
        if (capacity > INT32_MAX || BlockBytes(capacity, l.itemSize) > kMaxBlockBytes)
            capacity = 0; // Alloc then settles for its one-byte block
        int32_t oldCount = l.count;
        l.capacity = int32_t(capacity);
        if (!l.Alloc()) return nullptr;
        // Alloc returns 1 even when it had to settle for its one-byte block, in which case
        // capacity is 0. Comparing capacity with the need is what detects that case.
        if (l.capacity < need) {
            l.count = std::min(oldCount, int32_t(l.capacity));
            return nullptr;
        }
        return Block(l);
    }
    if (l.count > l.capacity) return nullptr;
    if (need <= l.capacity) return Block(l);
    if (!Block(l)) return nullptr;
    // Growth starts from the capacity, not from the count. With capacity 10, count 8, n = 5 and a
    // step of 4 the block goes to 19 items although 13 are needed, which saves re-sizing on the
    // next additions.
    if (!Resize(l, int64_t(l.capacity) + n + Step(l))) {
        orvex::ReportOutOfMemory(orvex::kMbIconWarning);
        return nullptr;
    }
    return Block(l);
}

// Shrink rule, after removals.
void Shrink(LIST& l) {
    int step = Step(l);
    // Nothing happens while the spare room is at most one step. With a step of 8, count 10 and
    // capacity 19 there are 9 spare items, so the block is cut to 10 + 4 = 14. Leaving half a step
    // keeps alternate adding and removing from re-sizing each time.
    if (!l.data || int64_t(l.capacity) - l.count <= step) return;
    int64_t capacity = int64_t(l.count) + step / 2;
    // A result below one step is not applied: with a step of 8 and 3 items left, 3 + 4 = 7 keeps
    // the block as it is. A failed Resize is ignored, as the larger block still serves.
    if (capacity >= step && Items(l)) Resize(l, capacity);
}

// Items given by the caller may lie inside the list's own block, which a growth moves: such
// bytes are copied aside first.
const char* Aside(const LIST& l, const char* b, const void* p, int64_t bytes,
                  std::vector<char>& keep) {
    if (!p || !b || bytes <= 0) return static_cast<const char*>(p);
    auto q = reinterpret_cast<uintptr_t>(p);
    auto lo = reinterpret_cast<uintptr_t>(b);
    auto hi = lo + uintptr_t(BlockBytes(l.capacity, l.itemSize));
    // Bytes that lie wholly before or behind the block, guard byte included, are used where they
    // stand. One shared byte is enough to need the copy.
    if (q + uintptr_t(bytes) <= lo || q >= hi) return static_cast<const char*>(p);
    // The returned pointer then points into keep, so the caller's vector must live until the items
    // have been stored and must not be changed before that.
    keep.assign(static_cast<const char*>(p), static_cast<const char*>(p) + bytes);
    return keep.data();
}

// Writes n items at dest: copies of items, or zero bytes when items is null.
void Store(char* dest, const char* items, int64_t bytes) {
    if (bytes <= 0) return;
    if (items)
        std::memmove(dest, items, size_t(bytes));
    else
        std::memset(dest, 0, size_t(bytes));
}

bool InRange(const LIST& l, int first, int n) {
    // An empty range at first == count is accepted, so callers still have to deal with n == 0. The
    // 64-bit sum keeps a large first plus n from wrapping to a small number.
    return first >= 0 && n >= 0 && int64_t(first) + n <= l.count;
}

// A text field of an item: its bytes up to the NUL or the end of the item.
std::string_view FieldText(const char* item, int itemSize, int offset) {
    // The offset must already lie within 0 to itemSize, which the callers check. The text is not
    // bounded by the width of its field: without a NUL it runs on through the fields that follow,
    // to the end of the item. The view points into the block and goes stale when that is re-sized.
    const char* p = item + offset;
    size_t room = size_t(itemSize - offset);
    const void* nul = std::memchr(p, 0, room);
    return std::string_view(p, nul ? size_t(static_cast<const char*>(nul) - p) : room);
}

// Field comparison of the finders: length > 0 bytes, 0 text, -1 text ignoring case, -2 the
// rest of the item. Fields that do not fit the item never match.
bool FieldMatches(const char* item, int itemSize, const void* key, int fieldOffset, int length) {
    if (fieldOffset < 0 || fieldOffset > itemSize) return false;
    if (length > 0) {
        if (int64_t(fieldOffset) + length > itemSize) return false;
        return std::memcmp(item + fieldOffset, key, size_t(length)) == 0;
    }
    // The key must supply itemSize - fieldOffset bytes here: for a 12-byte item and offset 4,
    // eight bytes are read from it.
    if (length == -2)
        return std::memcmp(item + fieldOffset, key, size_t(itemSize - fieldOffset)) == 0;
    if (length != 0 && length != -1) return false;
    // An offset just past the item leaves no byte to hold even a NUL, so there is no text to
    // compare, not even an empty one.
    if (fieldOffset == itemSize) return false;
    std::string_view field = FieldText(item, itemSize, fieldOffset);
    std::string_view k(static_cast<const char*>(key));
    // The whole text has to agree: a field holding "AB" matches the key "AB" but not "ABC" or "A".
    // SearchString is the one that accepts a beginning.
    return length == 0 ? field == k : platform::Cp1252CompareNoCase(field, k) == 0;
}

bool FieldFits(const LIST& l, int fieldOffset, int length) {
    // Negative lengths are refused, so the special lengths of FieldMatches cannot pass through
    // here. A length of 0 fits even at fieldOffset == itemSize, which is why text comparisons test
    // for that offset separately.
    return fieldOffset >= 0 && length >= 0 && int64_t(fieldOffset) + length <= l.itemSize;
}

// A one-item work block from the heap, for the operations whose documented failure is
// "the block cannot be had".
struct TempItem {
    HGLOBAL handle = 0;
    char* bytes = nullptr;
    explicit TempItem(int size) {
        handle = GlobalAlloc(GMEM_FIXED, SIZE_T(size > 0 ? size : 1));
        if (handle) {
            // The block is fixed, so its address holds after the unlock and until the destructor
            // frees it. When the heap gives nothing, bytes stays null and the caller must test it.
            bytes = static_cast<char*>(GlobalLock(handle));
            GlobalUnlock(handle);
        }
    }
    ~TempItem() {
        if (handle) GlobalFree(handle);
    }
    // The destructor frees the handle, so a copy would free the same block twice.
    TempItem(const TempItem&) = delete;
    TempItem& operator=(const TempItem&) = delete;
};

// ---- Files --------------------------------------------------------------------------------
// Bytes of an open file, in pieces that the 32-bit calls can take.

// Bytes between the position and the end of the file.
int64_t BytesLeft(HFILE h) {
    int64_t at = orvex::FileTell(h), size = orvex::FileSizeOf(h);
    // Minus one means that the position or the size could not be had. Callers treat a negative
    // result as a failure before they compare a header with it.
    return at < 0 || size < 0 ? -1 : size - at;
}

bool ReadHere(HFILE h, void* buffer, int64_t bytes) {
    if (bytes < 0) return false;
    if (bytes == 0) return true;
    if (!buffer || bytes > INT32_MAX) return false;
    UINT got = _lread(h, buffer, UINT(bytes));
    // A short read is a failure, although the bytes that did arrive are in the buffer and the file
    // position has moved. Callers therefore must not count the items until this returns true.
    return got != UINT(HFILE_ERROR) && got == UINT(bytes);
}

bool WriteHere(HFILE h, const void* bytes, int64_t n) {
    if (n < 0) return false;
    if (n == 0) return true;
    if (!bytes || n > INT32_MAX) return false;
    UINT put = _lwrite(h, static_cast<const char*>(bytes), UINT(n));
    // Fewer bytes written than asked for, as on a full disk, is a failure as well.
    return put != UINT(HFILE_ERROR) && put == UINT(n);
}

// Item bytes kept in an open file (lists left in their file), at an absolute offset.
int ReadFromFile(HFILE h, int64_t offset, void* buffer, int64_t bytes) {
    // A result of 0 or 1 from the kept bytes is final; a negative one means they cannot answer,
    // and the file itself is read. That second way moves the position of the file.
    if (const int kept = orvex::ReadKeptFileBytes(h, offset, buffer, bytes); kept >= 0) return kept;
    orvex::CountFileOffsetRead();
    return orvex::FileSeekTo(h, offset) && ReadHere(h, buffer, bytes) ? 1 : 0;
}
int WriteToFile(HFILE h, int64_t offset, const void* bytes, int64_t n) {
    // Done ahead of the write, since bytes kept from before it would no longer agree with the file
    // afterwards.
    orvex::ForgetKeptFile(h);
    return orvex::FileSeekTo(h, offset) && WriteHere(h, bytes, n) ? 1 : 0;
}

// Whether the file holds bytes from offset on (checked before anything is allocated).
bool FileHolds(HFILE h, int64_t offset, int64_t bytes) {
    int64_t size = orvex::KeptFileSize(h);
    // The size known for a kept file is preferred, and the file itself is asked only when there is
    // none.
    if (size < 0) size = orvex::FileSizeOf(h);
    return size >= 0 && offset >= 0 && bytes >= 0 && offset + bytes <= size;
}

// A header read from a file is used only when its figures hold together and its items fit
// in the rest of the file (bytesLeft < 0: the items are not read from here).
bool PlausibleHeader(const LIST& l, int64_t bytesLeft) {
    if (l.itemSize <= 0 || l.count < 0 || l.count > l.capacity) return false;
    if (BlockBytes(l.capacity, l.itemSize) > kMaxBlockBytes) return false;
    // It is count, not capacity, that must fit in the file, because Write stores the used items
    // alone and leaves the spare room out.
    return bytesLeft < 0 || int64_t(l.count) * l.itemSize <= bytesLeft;
}

// Room to allocate for a header read from a file: its own capacity, unless that is both
// more than a step of spare room and more than the rest of the file could hold (a damaged
// figure must not make us allocate far beyond the file).
int32_t CapacityToAllocate(const LIST& l, int64_t bytesLeft) {
    // Needs a header that PlausibleHeader accepted, as it divides by itemSize. With 100 items of 4
    // bytes, a step of 10, a claimed capacity of 1,000,000 and 400 bytes left, the result is
    // max(110, 100) = 110. It is never below count, so the items always fit in what is allocated.
    int64_t spare = int64_t(l.count) + Step(l);
    if (l.capacity <= spare || bytesLeft < 0 || int64_t(l.capacity) * l.itemSize <= bytesLeft)
        return l.capacity;
    return int32_t(std::max(spare, bytesLeft / l.itemSize));
}

// The header as files hold it: the data field carries nothing.
LIST FileHeader(const LIST& l) {
    LIST h = l;
    h.data = 0;
    return h;
}

// Gives a list a new item size without touching its block: the block's bytes are counted
// again in items of the new size.
void Retype(LIST& l, int size) {
    // Meant for an empty list, since no item is moved to its new place. A block of 41 bytes
    // counted in items of 8 gives (41 - 1) / 8 = 5, the guard byte being left out first.
    int64_t bytes = l.data ? int64_t(GlobalSize(l.data)) : 0;
    l.itemSize = int16_t(size);
    l.capacity = bytes > 0 ? int32_t((bytes - 1) / size) : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Life and size

void LIST::Create(int step, int size) {
    // Sets the fields without freeing anything: a list that owns a block must go through Destroy
    // first or the handle is lost. Step and size are stored in 16 bits. The block itself comes
    // with the first addition.
    count = 0;
    reserved1 = 0;
    growStep = int16_t(step);
    capacity = 0;
    itemSize = int16_t(size);
    reserved2 = 0;
    data = 0;
}

// Allocates for the capacity already in the header and overwrites data, so the list must not own a
// block at this point. It can return 1 with capacity 0, so a caller that needs the room has to
// look at capacity afterwards.
int LIST::Alloc() {
    int64_t bytes = BlockBytes(capacity, itemSize);
    HGLOBAL h = bytes <= kMaxBlockBytes ? GlobalAlloc(GHND, SIZE_T(bytes)) : 0;
    if (!h) {
        capacity = 0;
        // The one-byte block still gives the list a valid handle that can be re-sized later. The
        // message box and the 0 come only when even this cannot be had.
        h = GlobalAlloc(GHND, 1);
    }
    if (capacity <= 0) capacity = 0;
    // The count is brought within the capacity that was really obtained, so the header never
    // claims items beyond the block.
    if (count > capacity) count = capacity;
    if (count < 0) count = 0;
    data = h;
    if (!h) {
        orvex::ReportOutOfMemory(orvex::kMbIconWarning);
        return 0;
    }
    return 1;
}

int LIST::AllocWithSizes(int step, int size) {
    // The capacity is not a parameter: it has to be in the header before this call.
    growStep = int16_t(step);
    itemSize = int16_t(size);
    return Alloc();
}

void LIST::Destroy() {
    if (data) GlobalFree(data);
    // growStep and itemSize are kept, so the list can be filled again without Create. LoadData
    // relies on that when it divides the file size by itemSize after this call.
    count = 0;
    capacity = 0;
    data = 0;
}

int LIST::Clear() {
    int step = Step(*this);
    // The block is reduced only when the list held more than two steps of items. With a step of
    // 16, 40 items bring the block down to 16, while 30 items leave it alone for reuse. The result
    // is 1 even if the reduction fails, since the list is empty either way.
    bool reduce = int64_t(count) > 2 * int64_t(step);
    count = 0;
    if (reduce && Block(*this)) Resize(*this, step);
    return 1;
}

int LIST::ReserveItems(int n) {
    // The n items are counted beyond the present count, not as a total, and count itself does not
    // change.
    if (n == 0) return 1;
    return n > 0 && Room(*this, n) ? 1 : 0;
}

void* LIST::NewItems(int n) {
    // Asking for nothing succeeds, and success has to be a non-null pointer. The address 1 is just
    // a mark and must not be read or written.
    if (n == 0) return reinterpret_cast<void*>(uintptr_t(1));
    char* b = Room(*this, n);
    if (!b) return nullptr;
    char* first = b + int64_t(count) * itemSize;
    // The new items count at once, before the caller has filled them. Their bytes are whatever the
    // spare room held, which after a removal can be old items, so the caller must write them
    // completely. The address lasts until the block is next re-sized.
    count += n;
    return first;
}

int LIST::SetItemSize(int size) {
    if (size <= 0 || size > INT16_MAX) return 0;
    if (size == itemSize) return 1;
    char* b = Block(*this);
    // Without a usable block only the header can change, and that is allowed only when no counted
    // item would be lost by it.
    if (!b || itemSize <= 0 || !Sane(*this)) {
        if (data && itemSize > 0 && count > 0) return 0; // items we cannot reach
        itemSize = int16_t(size);
        return 1;
    }
    int old = itemSize;
    int64_t bytes = BlockBytes(capacity, size);
    if (size < old) {
        // Items close up from the front, each moving to a lower address, so none is overwritten
        // before it has moved. From 8 to 4 bytes, item 3 goes from byte 24 to byte 12 and loses
        // its last four bytes. This must happen before the block is cut, or the last items would
        // be gone.
        for (int64_t i = 1; i < count; ++i)
            std::memmove(b + i * size, b + i * old, size_t(size));
        itemSize = int16_t(size);
        if (bytes > kMaxBlockBytes || !GlobalReAlloc(data, SIZE_T(bytes), GMEM_MOVEABLE))
            return 0; // the larger block stays; the items are already in their new places
        if (char* nb = Block(*this)) nb[bytes - 1] = 0;
        return 1;
    }
    // When items grow the block is enlarged first, as the new places reach past the old end. On
    // failure nothing has moved and the old size stays valid.
    if (bytes > kMaxBlockBytes ||
        !GlobalReAlloc(data, SIZE_T(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT))
        return 0;
    itemSize = int16_t(size);
    b = Block(*this);
    // Runs from the last item down, because each one moves to a higher address where its
    // successors stood. From 4 to 8 bytes, item 2 goes from byte 8 to byte 16, and bytes 20 to 23
    // are then zeroed.
    for (int64_t i = int64_t(count) - 1; i >= 0; --i) {
        std::memmove(b + i * size, b + i * old, size_t(old));
        std::memset(b + i * size + old, 0, size_t(size - old));
    }
    b[bytes - 1] = 0;
    return 1;
}

// Sets the count outright: surplus items are cut from the end, and missing ones are added as
// copies of item, or as zero bytes when item is null.
int LIST::SetNb(int n, const void* item) {
    if (n < 0 || !Sane(*this)) return 0;
    if (n < count) return RemoveItems(n, count - n);
    return InsertFilledItems(item, count, n - count);
}

bool orvex::ListFileHolds(const LIST& list, int first, int n, HFILE fileHandle) {
    if (list.itemSize <= 0 || first < 0 || n < 0) return false;
    // Here data is read as the file offset of the first item, the form that lists left in their
    // file use, and not as a heap handle.
    return FileHolds(fileHandle, int64_t(list.data) + int64_t(first) * list.itemSize,
                     int64_t(n) * list.itemSize);
}

int LIST::Copy(const LIST* source, HFILE fileHandle) {
    if (!source) return 0;
    if (source == this) return 1;
    if (source->itemSize <= 0) return 0;
    // The list is emptied before the copy is tried, so a failure in Concat leaves it empty and not
    // as it was. It keeps its own growStep and, as far as possible, its block.
    count = 0;
    if (itemSize != source->itemSize) Retype(*this, source->itemSize);
    return Concat(source, fileHandle);
}

int LIST::Concat(const LIST* source, HFILE fileHandle) {
    if (!source || source->count < 0) return 0;
    if (source->count == 0) return 1;
    if (source->itemSize <= 0) return 0;
    // An empty list with no item size yet takes that of the source. In other cases the sizes must
    // agree, because items are copied as raw bytes.
    if (itemSize <= 0 && count == 0) Retype(*this, source->itemSize);
    if (source->itemSize != itemSize || !Sane(*this)) return 0;
    int n = source->count;
    int64_t bytes = int64_t(n) * itemSize;
    // With a file handle, the data field of the source is the file offset of its items. The file
    // is checked before any room is made, so a wrong offset or count costs no allocation.
    if (fileHandle > 0) {
        if (!FileHolds(fileHandle, source->data, bytes)) return 0;
    } else if (!Sane(*source) || !Items(*source)) {
        return 0;
    }
    if (count > 0 && !Items(*this)) return 0;
    char* b = Room(*this, n);
    if (!b) return 0;
    char* at = b + int64_t(count) * itemSize;
    if (fileHandle > 0) {
        if (!ReadFromFile(fileHandle, source->data, at, bytes)) return 0;
    } else {
        // The source address is asked for again here, after Room: when a list is appended to
        // itself, the growth may have moved the very block it is read from. The number n was also
        // taken beforehand.
        std::memmove(at, Items(*source), size_t(bytes)); // the source may be this very list
    }
    count += n;
    return 1;
}

int LIST::SetItems(const void* items, int n) {
    if (n < 0 || itemSize <= 0) return 0;
    std::vector<char> keep;
    // The items may be part of this list, so they are looked at while the block is still in its
    // old state. Null items give n zero items. If adding fails, the list stays empty.
    const char* src = Aside(*this, Block(*this), items, int64_t(n) * itemSize, keep);
    count = 0;
    return AddItems(src, n);
}

// ---------------------------------------------------------------------------------------
// Adding, inserting, removing

int LIST::AddItem(const void* item) {
    return InsertItems(item, 1, count);
}

int LIST::AddItems(const void* items, int n) {
    if (n == 0) return 1;
    return InsertItems(items, n, count);
}

// Returns the rank of the first item with the same bytes, or that of the newly added one, and -1
// on failure. All bytes count, including those behind the NUL of a text field, so two items that
// show the same text can still differ.
int LIST::AddItemUnic(const void* item) {
    if (!Sane(*this)) return -1;
    std::vector<char> zero;
    if (!item) {
        // A null item stands for zero bytes, as it does in AddItem, and needs real bytes here so
        // that the search can find an earlier zero item.
        zero.assign(size_t(itemSize), 0);
        item = zero.data();
    }
    if (const char* b = Items(*this))
        for (int i = 0; i < count; ++i)
            if (std::memcmp(b + int64_t(i) * itemSize, item, size_t(itemSize)) == 0) return i;
    return AddItem(item) ? count - 1 : -1;
}

int LIST::DuplicateItems(int first, int n) {
    if (!Sane(*this) || !InRange(*this, first, n)) return 0;
    if (n == 0) return 1;
    if (!Items(*this) || !Room(*this, n)) return 0;
    // Fetched after Room, which may have moved the block. Source and destination cannot overlap,
    // since the source ends at or before count and the copy starts there.
    char* b = Block(*this);
    std::memcpy(b + int64_t(count) * itemSize, b + int64_t(first) * itemSize,
                size_t(int64_t(n) * itemSize));
    count += n;
    return 1;
}

int LIST::InsertItem(const void* item, int pos) {
    return InsertItems(item, 1, pos);
}

int LIST::InsertItems(const void* items, int n, int pos) {
    if (!Sane(*this) || n < 0 || pos < 0 || pos > count) return 0;
    if (n == 0) return 1;
    // One look at the block serves the common case, where the items fit.
    char* b = data ? Block(*this) : nullptr;
    // Items that are counted but cannot be reached stop the insertion. An empty list without a
    // block goes on, and Room allocates it.
    if (count > 0 && !b) return 0;
    std::vector<char> keep;
    // Needed even when the block does not grow: opening the gap shifts the items behind pos, and
    // source bytes among them would change before they are copied.
    const char* src = Aside(*this, b, items, int64_t(n) * itemSize, keep);
    if (!b || int64_t(count) + n > capacity) b = Room(*this, n);
    if (!b) return 0;
    int64_t at = int64_t(pos) * itemSize;
    int64_t bytes = int64_t(n) * itemSize;
    // Opens the gap. Inserting 2 items at rank 1 into five 4-byte items moves 16 bytes from offset
    // 4 to offset 12, and the new items then fill offsets 4 to 11. At pos == count nothing is
    // moved.
    std::memmove(b + at + bytes, b + at, size_t(int64_t(count - pos) * itemSize));
    Store(b + at, src, bytes);
    count += n;
    return 1;
}

int LIST::InsertFilledItems(const void* item, int pos, int n) {
    if (!Sane(*this) || n < 0 || pos < 0 || pos > count) return 0;
    if (n == 0) return 1;
    std::vector<char> one;
    // Copied first, since item may point into this list and the insertion below can move it.
    if (item) one.assign(static_cast<const char*>(item), static_cast<const char*>(item) + itemSize);
    // The null source fills the gap with zero bytes, which is already the finished result when
    // item is null.
    if (!InsertItems(nullptr, n, pos)) return 0;
    if (item) {
        char* b = Block(*this) + int64_t(pos) * itemSize;
        for (int i = 0; i < n; ++i)
            std::memcpy(b + int64_t(i) * itemSize, one.data(), one.size());
    }
    return 1;
}

int LIST::RemoveItem(int pos) {
    return RemoveItems(pos, 1);
}

int LIST::RemoveItems(int first, int n) {
    if (!Sane(*this) || !InRange(*this, first, n)) return 0;
    if (n == 0) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    // Closes the gap with the items behind it. Their old bytes stay in the spare room beyond the
    // new count, and the Shrink that follows may move the block, so addresses of items are stale
    // after a removal.
    std::memmove(b + int64_t(first) * itemSize, b + (int64_t(first) + n) * itemSize,
                 size_t(int64_t(count - first - n) * itemSize));
    count -= n;
    Shrink(*this);
    return 1;
}

int LIST::RemoveItemRanges(const int32_t* firsts, const int32_t* counts, int n) {
    if (!Sane(*this) || n < 0) return 0;
    if (n == 0) return 1;
    if (!firsts || !counts) return 0;
    // Every range is checked before anything moves: a bad one leaves the list as it was.
    int64_t end = 0;
    for (int r = 0; r < n; ++r) {
        // Ranges must be ascending, non-empty and within the list, and must not overlap. They may
        // touch, since a start equal to the previous end passes.
        if (firsts[r] < end || counts[r] <= 0 || int64_t(firsts[r]) + counts[r] > count) return 0;
        end = int64_t(firsts[r]) + counts[r];
    }
    char* b = Items(*this);
    if (!b) return 0;
    int64_t removed = 0;
    int r = 0;
    while (r < n) {
        int64_t start = firsts[r];
        int64_t stop = start + counts[r];
        ++r;
        // Touching ranges are joined into one, which spares a move of zero items between them.
        while (r < n && firsts[r] == stop)
            stop += counts[r++];
        removed += stop - start;
        int64_t next = r < n ? int64_t(firsts[r]) : int64_t(count); // by value: packed header
        // Moves the items kept between this range and the next one down by all that was removed so
        // far. With 10 items and ranges of 2 at rank 2 and 1 at rank 6, items 4 and 5 go to rank
        // 2, then items 7 to 9 go to rank 4, leaving 7.
        std::memmove(b + (stop - removed) * itemSize, b + stop * itemSize,
                     size_t((next - stop) * itemSize));
    }
    count -= int32_t(removed);
    Shrink(*this);
    return 1;
}

int LIST::OldMoveItem(int from, int before) {
    // The argument before is a rank in the list as it stands before the move, and count means the
    // end.
    if (!Sane(*this) || from < 0 || from >= count || before < 0 || before > count) return 0;
    if (!Items(*this)) return 0;
    // The item waits in the spare slot after the last one while the others shift.
    char* b = Room(*this, 1);
    if (!b) return 0;
    int64_t s = itemSize;
    char* spare = b + int64_t(count) * s;
    std::memcpy(spare, b + from * s, size_t(s));
    // Of A B C D E, moving rank 1 before rank 4 shifts C and D down one place and puts B at rank
    // 3: A C D B E. The item itself no longer stands in front of its goal, hence before - 1.
    if (before > from) {
        std::memmove(b + from * s, b + (from + 1) * s, size_t((before - from - 1) * s));
        std::memcpy(b + (before - 1) * s, spare, size_t(s));
    } else if (before < from) {
        // Moving rank 3 before rank 1 shifts B and C up instead and gives A D B C E. When before
        // equals from, neither branch runs.
        std::memmove(b + (before + 1) * s, b + before * s, size_t((from - before) * s));
        std::memcpy(b + before * s, spare, size_t(s));
    }
    return 1;
}

int LIST::MoveItem(int from, int to) {
    if (to < 0) return 0;
    // Here to is the rank the item has afterwards. Moving 1 to 3 becomes "before 4", because the
    // item's own place closes up; for a move towards the front both numbers are the same. A to at
    // or past count is refused, since to + 1 then exceeds count.
    return OldMoveItem(from, from < to ? to + 1 : to);
}

int LIST::MoveItems(int from, int before, int n) {
    if (!Sane(*this) || from < 0 || n < 0 || before < 0) return 0;
    if (int64_t(from) + n > count || before > count) return 0;
    // A goal strictly inside the moved run has no meaning. Both edges, from and from + n, are
    // allowed and leave the order as it was.
    if (before > from && before < from + n) return 0;
    if (n > 0) {
        if (!Items(*this)) return 0;
        char* b = Room(*this, n);
        if (!b) return 0;
        int64_t s = itemSize;
        // The run waits behind the last item, which is why Room was asked for n items although the
        // count does not change. Moving ranks 0 and 1 of A B C D E before rank 4 gives C D A B E.
        char* spare = b + int64_t(count) * s;
        std::memcpy(spare, b + from * s, size_t(n * s));
        if (before > from) {
            std::memmove(b + from * s, b + (from + n) * s, size_t((before - from - n) * s));
            std::memcpy(b + (before - n) * s, spare, size_t(n * s));
        } else if (before < from) {
            std::memmove(b + (before + n) * s, b + before * s, size_t((from - before) * s));
            std::memcpy(b + before * s, spare, size_t(n * s));
        }
    }
    // Gives back the room taken for the waiting run when it exceeds what the shrink rule allows.
    Shrink(*this);
    return 1;
}

int LIST::ReplaceItemsAt(int pos, int n, const void* items, int m) {
    if (!Sane(*this) || m < 0 || !InRange(*this, pos, n)) return 0;
    std::vector<char> keep;
    const char* src = Aside(*this, Block(*this), items, int64_t(m) * itemSize, keep);
    // The part both sides share is overwritten in place, and only the difference is inserted or
    // removed. Replacing 2 items by 5 stores two and inserts three at pos + 2; replacing 5 by 2
    // stores two and removes three. Null items stand for zero bytes.
    int common = std::min(n, m);
    if (common > 0) {
        char* b = Items(*this);
        if (!b) return 0;
        Store(b + int64_t(pos) * itemSize, src, int64_t(common) * itemSize);
    }
    if (m > n)
        return InsertItems(src ? src + int64_t(common) * itemSize : nullptr, m - n, pos + common);
    if (n > m) return RemoveItems(pos + m, n - m);
    return 1;
}

int LIST::ReplaceItems(const void* pattern, int n, const void* replacement, int m) {
    if (!Sane(*this) || !pattern || n <= 0 || m < 0 || (m > 0 && !replacement)) return 0;
    // Pattern and replacement are copied because either may lie in this list, whose items shift
    // with each replacement.
    std::vector<char> pat(static_cast<const char*>(pattern),
                          static_cast<const char*>(pattern) + int64_t(n) * itemSize);
    std::vector<char> rep;
    if (m > 0)
        rep.assign(static_cast<const char*>(replacement),
                   static_cast<const char*>(replacement) + int64_t(m) * itemSize);
    int result = 1;
    int64_t i = 0;
    while (i + n <= count) {
        // Fetched anew each time round, as the last replacement may have re-sized the block.
        const char* b = Items(*this);
        if (!b) return 0;
        if (std::memcmp(b + i * itemSize, pat.data(), pat.size()) == 0) {
            result = ReplaceItemsAt(int(i), n, rep.data(), m);
            if (!result) break;
            // Goes on behind the replacement, so one that contains the pattern is not replaced
            // again and the loop ends. With m = 0 the rank stays, and the items that closed up to
            // it are tested next.
            i += m;
        } else {
            ++i;
        }
    }
    return result;
}

int LIST::PutItem(const void* item, int i, HFILE fileHandle) {
    if (!Sane(*this) || i < 0 || i >= count) return 0;
    // A null item succeeds without writing, once the rank has been checked.
    if (!item) return 1;
    // For a list left in its file, data is the file offset of the items and the item is written
    // there; the heap is not touched.
    if (fileHandle > 0)
        return WriteToFile(fileHandle, int64_t(data) + int64_t(i) * itemSize, item, itemSize);
    char* b = Items(*this);
    if (!b) return 0;
    std::memmove(b + int64_t(i) * itemSize, item, size_t(itemSize));
    return 1;
}

int LIST::PutItems(const void* items, int n, int pos) {
    if (!Sane(*this) || !InRange(*this, pos, n)) return 0;
    if (n == 0 || !items) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    // The source may overlap the destination, as when items are taken from this same list; memmove
    // allows for that.
    std::memmove(b + int64_t(pos) * itemSize, items, size_t(int64_t(n) * itemSize));
    return 1;
}

int LIST::FillItems(const void* item, int pos, int n) {
    if (!Sane(*this) || !InRange(*this, pos, n)) return 0;
    if (n == 0) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    // A private copy, since item may be one of those being overwritten. It stays zero when item is
    // null.
    std::vector<char> one(size_t(itemSize), 0);
    if (item) std::memcpy(one.data(), item, one.size());
    for (int64_t i = pos; i < int64_t(pos) + n; ++i)
        std::memcpy(b + i * itemSize, one.data(), one.size());
    return 1;
}

int LIST::CopyItemsWithin(int from, int n, int to) {
    if (!Sane(*this) || !InRange(*this, from, n) || !InRange(*this, to, n)) return 0;
    if (n == 0) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    // Overwrites n existing items and leaves the count alone. The two ranges may overlap.
    std::memmove(b + int64_t(to) * itemSize, b + int64_t(from) * itemSize,
                 size_t(int64_t(n) * itemSize));
    return 1;
}

int LIST::SwapItems(int i, int j) {
    if (!Sane(*this) || i < 0 || i >= count || j < 0 || j >= count) return 0;
    char* b = Items(*this);
    if (!b) return 0;
    // The work block is asked for before the i == j test, so even the exchange of an item with
    // itself returns 0 when that block cannot be had.
    TempItem temp(itemSize);
    if (!temp.bytes) return 0;
    if (i == j) return 1;
    char* x = b + int64_t(i) * itemSize;
    char* y = b + int64_t(j) * itemSize;
    std::memcpy(temp.bytes, x, size_t(itemSize));
    std::memcpy(x, y, size_t(itemSize));
    std::memcpy(y, temp.bytes, size_t(itemSize));
    return 1;
}

int LIST::ItemsMemMove(int toOffset, int fromOffset, int n) {
    // Moves n bytes inside each item from one offset to the other; both places must lie in the
    // item, and they may overlap. The result is the number of items, so an empty list gives 0, the
    // same as a failure. ItemsMemSet returns 1 there.
    if (!Sane(*this) || !FieldFits(*this, toOffset, n) || !FieldFits(*this, fromOffset, n))
        return 0;
    if (count == 0) return 0;
    char* b = Items(*this);
    if (!b) return 0;
    for (int64_t i = 0; i < count; ++i)
        std::memmove(b + i * itemSize + toOffset, b + i * itemSize + fromOffset, size_t(n));
    return count;
}

int LIST::ItemsMemSet(int offset, int value, int n) {
    if (!Sane(*this) || !FieldFits(*this, offset, n)) return 0;
    if (count == 0) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    for (int64_t i = 0; i < count; ++i)
        std::memset(b + i * itemSize + offset, value, size_t(n));
    return 1;
}

int LIST::ReverseItems(int first, int n) {
    // Nothing to reverse counts as success before first or the list is looked at.
    if (n <= 1) return 1;
    if (!Sane(*this) || first < 0 || int64_t(first) + n > count) return 0;
    char* b = Items(*this);
    if (!b) return 0;
    char* lo = b + int64_t(first) * itemSize;
    char* hi = b + (int64_t(first) + n - 1) * itemSize;
    if (itemSize == 1) {
        std::reverse(lo, hi + 1);
        return 1;
    }
    // Four-byte items are exchanged through a local variable, with no heap block. Copying through
    // memcpy keeps this independent of the alignment of the items.
    if (itemSize == 4) {
        for (; lo < hi; lo += 4, hi -= 4) {
            uint32_t t;
            std::memcpy(&t, lo, 4);
            std::memcpy(lo, hi, 4);
            std::memcpy(hi, &t, 4);
        }
        return 1;
    }
    TempItem temp(itemSize);
    if (!temp.bytes) return 0;
    // The two ends walk towards each other. With five items, 0 and 4 are exchanged, then 1 and 3,
    // and the middle one stays.
    for (; lo < hi; lo += itemSize, hi -= itemSize) {
        std::memcpy(temp.bytes, lo, size_t(itemSize));
        std::memcpy(lo, hi, size_t(itemSize));
        std::memcpy(hi, temp.bytes, size_t(itemSize));
    }
    return 1;
}

int LIST::CircularPermut(int n) {
    if (!Sane(*this) || n < -count || n > count) return 0;
    if (n == 0 || n == count || n == -count) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    // A positive n brings the last n items to the front, a negative one sends the first -n to the
    // end. For A B C D E, n = 2 gives front = 3 and D E A B C; n = -2 gives front = 2 and C D E A
    // B.
    int64_t front = n > 0 ? int64_t(count) - n : -int64_t(n); // items that go to the end
    std::rotate(b, b + front * itemSize, b + int64_t(count) * itemSize);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Reading

int LIST::GetItem(void* buffer, int i, HFILE fileHandle) const {
    if (!Sane(*this) || i < 0 || i >= count) return 0;
    // A null buffer turns the call into a test of whether the item exists. GetItems returns 0 for
    // a null buffer instead.
    if (!buffer) return 1;
    return GetItems(buffer, i, 1, fileHandle);
}

int LIST::GetItemField(void* buffer, int i, int fieldOffset, int n, HFILE fileHandle) const {
    if (!Sane(*this) || i < 0 || i >= count || !FieldFits(*this, fieldOffset, n)) return 0;
    if (!buffer || n == 0) return 1;
    // For a list in a file only the n bytes of the field are read, not the whole item.
    if (fileHandle > 0)
        return ReadFromFile(fileHandle, int64_t(data) + int64_t(i) * itemSize + fieldOffset, buffer,
                            n);
    const char* b = Items(*this);
    if (!b) return 0;
    std::memcpy(buffer, b + int64_t(i) * itemSize + fieldOffset, size_t(n));
    return 1;
}

int LIST::GetItems(void* buffer, int first, int n, HFILE fileHandle) const {
    if (!Sane(*this) || !InRange(*this, first, n)) return 0;
    if (n == 0) return 1;
    if (!buffer) return 0;
    int64_t bytes = int64_t(n) * itemSize;
    if (fileHandle > 0)
        return ReadFromFile(fileHandle, int64_t(data) + int64_t(first) * itemSize, buffer, bytes);
    const char* b = Items(*this);
    if (!b) return 0;
    std::memmove(buffer, b + int64_t(first) * itemSize, size_t(bytes));
    return 1;
}

int LIST::GetItemsByIndex(LIST* target, const uint16_t* indexes, int n, HFILE fileHandle) const {
    if (!target || target == this || !Sane(*this) || n < 0 || (n > 0 && !indexes)) return 0;
    // All indexes are checked before the target is touched, so a bad one leaves it unchanged. The
    // value 0xFFFF names no item and yields a zero one.
    for (int k = 0; k < n; ++k)
        if (indexes[k] != 0xFFFF && indexes[k] >= count) return 0;
    target->count = 0;
    if (target->itemSize != itemSize) Retype(*target, itemSize);
    if (n == 0) return 1;
    char* b = static_cast<char*>(target->NewItems(n));
    if (!b) return 0;
    for (int k = 0; k < n; ++k) {
        char* item = b + int64_t(k) * itemSize;
        if (indexes[k] == 0xFFFF) {
            std::memset(item, 0, size_t(itemSize));
        } else if (!GetItem(item, indexes[k], fileHandle)) {
            // The target keeps the k items that were read, and the rest of those NewItems had
            // counted are dropped.
            target->count = k;
            return 0;
        }
    }
    return 1;
}

int LIST::RankFromItemPtr(const void* address) const {
    const char* b = Items(*this);
    if (!b || !address) return -1;
    auto p = reinterpret_cast<uintptr_t>(address);
    auto lo = reinterpret_cast<uintptr_t>(b);
    // The end is taken from count, so an address in the spare room gives -1. An address inside an
    // item is enough: with 12-byte items, 30 bytes from the start gives rank 2.
    if (p < lo || p >= lo + uintptr_t(int64_t(count) * itemSize)) return -1;
    return int((p - lo) / uintptr_t(itemSize));
}

bool LIST::operator==(const LIST& other) const {
    // Step and capacity play no part in equality. Two empty lists of the same item size are equal
    // even when neither has a block.
    if (count != other.count || itemSize != other.itemSize) return false;
    if (count == 0) return true;
    if (!Sane(*this) || !Sane(other)) return false;
    const char* a = Items(*this);
    const char* b = Items(other);
    if (!a || !b) return false;
    return std::memcmp(a, b, size_t(int64_t(count) * itemSize)) == 0;
}

void* LIST::UseItems() const {
    // Uses Block rather than Items, so the count is not checked and the caller must bound its own
    // access. The address goes stale when the block is re-sized or freed.
    return Block(*this);
}

void* LIST::UseItem(int i) const {
    if (!Sane(*this) || i < 0 || i >= count) return nullptr;
    char* b = Items(*this);
    return b ? b + int64_t(i) * itemSize : nullptr;
}

// ---------------------------------------------------------------------------------------
// Searching

int LIST::FindItem(const void* key, int fieldOffset, int length) const {
    return FindItemInRange(key, 0, count, fieldOffset, length);
}

int LIST::FindItemInRange(const void* key, int first, int n, int fieldOffset, int length) const {
    if (!key || !Sane(*this) || !InRange(*this, first, n) || n == 0) return -1;
    const char* b = Items(*this);
    if (!b) return -1;
    for (int i = first; i < first + n; ++i)
        if (FieldMatches(b + int64_t(i) * itemSize, itemSize, key, fieldOffset, length)) return i;
    return -1;
}

int LIST::FindLastItem(const void* key, int fieldOffset, int length) const {
    if (!key || !Sane(*this) || count == 0) return -1;
    const char* b = Items(*this);
    if (!b) return -1;
    for (int i = count - 1; i >= 0; --i)
        if (FieldMatches(b + int64_t(i) * itemSize, itemSize, key, fieldOffset, length)) return i;
    return -1;
}

// Each item is looked up on its own, so order does not matter and the same item given twice needs
// to be present only once.
int LIST::ContainsItems(const void* items, int n) const {
    if (n <= 0) return 1;
    if (!items || !Sane(*this)) return 0;
    for (int k = 0; k < n; ++k)
        if (FindItem(static_cast<const char*>(items) + int64_t(k) * itemSize, 0, itemSize) < 0)
            return 0;
    return 1;
}

int LIST::SearchString(const char* text, int fieldOffset, int start) const {
    if (!text || !Sane(*this) || count == 0 || fieldOffset < 0 || fieldOffset >= itemSize)
        return -1;
    const char* b = Items(*this);
    if (!b) return -1;
    // A start outside the list begins at the first item instead of failing, so a caller can pass
    // the last hit plus one without checking it.
    if (start < 0 || start >= count) start = 0;
    std::string_view want(text);
    for (int k = 0; k < count; ++k) {
        // The search wraps round once: with 5 items and start 3 the order is 3, 4, 0, 1, 2.
        int i = (start + k) % count;
        std::string_view field = FieldText(b + int64_t(i) * itemSize, itemSize, fieldOffset);
        // A field matches when it begins with the text, ignoring case. The length test comes first
        // so that a field shorter than the text is not compared.
        if (field.size() >= want.size() &&
            platform::Cp1252CompareNoCase(field.substr(0, want.size()), want) == 0)
            return i;
    }
    return -1;
}

int LIST::SearchFixedField(const void* bytes, int fieldOffset, int length, int start) const {
    if (!bytes || !Sane(*this) || count == 0 || length <= 0 ||
        !FieldFits(*this, fieldOffset, length))
        return -1;
    const char* b = Items(*this);
    if (!b) return -1;
    if (start < 0 || start >= count) start = 0;
    for (int k = 0; k < count; ++k) {
        int i = (start + k) % count;
        // Compares exactly length bytes, NULs included, in the same wrapping order as
        // SearchString.
        if (std::memcmp(b + int64_t(i) * itemSize + fieldOffset, bytes, size_t(length)) == 0)
            return i;
    }
    return -1;
}

namespace {

// The comparison of the sort index and its binary search: length 0 the locale text
// comparison, else length bytes as unsigned bytes.
int CompareField(const char* a, const char* b, int itemSize, int fieldOffset, int length) {
    if (length == 0)
        return platform::Collate(FieldText(a, itemSize, fieldOffset),
                                 FieldText(b, itemSize, fieldOffset), false);
    // Raw bytes are not numeric order for integers stored low byte first: as 16-bit values, 256
    // (bytes 00 01) comes before 1 (bytes 01 00).
    return std::memcmp(a + fieldOffset, b + fieldOffset, size_t(length));
}

} // namespace

int LIST::BuildSortIndex(int start, int fieldOffset, int length, int descending,
                         uint16_t* index) const {
    // The caller's index array needs count - start entries. Lists above 32767 items are refused,
    // so a rank also fits a signed 16-bit number.
    if (!index || !Sane(*this) || start < 0 || start >= count || count > 32767) return 0;
    if (length < 0 || !FieldFits(*this, fieldOffset, length) ||
        (length == 0 && fieldOffset >= itemSize))
        return 0;
    const char* b = Items(*this);
    if (!b) return 0;
    int n = count - start;
    for (int k = 0; k < n; ++k)
        index[k] = uint16_t(start + k);
    int size = itemSize;
    std::stable_sort(index, index + n, [&](uint16_t x, uint16_t y) {
        int c =
            CompareField(b + int64_t(x) * size, b + int64_t(y) * size, size, fieldOffset, length);
        // Descending order turns the comparison round instead of reversing the result, so equal
        // items keep their list order in both directions.
        return descending ? c > 0 : c < 0;
    });
    return 1;
}

int LIST::BSearchItem(const void* key, int fieldOffset, int length, const uint16_t* index,
                      int32_t* found) const {
    // The index must hold count entries in ascending order on this same field and length, as
    // BuildSortIndex gives with start 0. On an index in another order the search can miss items.
    if (!key || !index || !Sane(*this) || count == 0 || count > 32767) return 0;
    if (length < 0 || !FieldFits(*this, fieldOffset, length) ||
        (length == 0 && fieldOffset >= itemSize))
        return 0;
    const char* b = Items(*this);
    if (!b) return 0;
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        // Entries come from the caller and are checked before they are used as ranks.
        if (index[mid] >= count) return 0;
        const char* item = b + int64_t(index[mid]) * itemSize;
        int c = length == 0 ? platform::Collate(std::string_view(static_cast<const char*>(key)),
                                                FieldText(item, itemSize, fieldOffset), false)
                            : std::memcmp(key, item + fieldOffset, size_t(length));
        if (c == 0) {
            // Receives the rank in the list, not the place in the index. Among equal items it is
            // whichever one the halving meets first, and it is left untouched when nothing is
            // found.
            if (found) *found = index[mid];
            return 1;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

int LIST::IsLooped() const {
    // One item alone is not a closed figure, though it equals itself.
    if (!Sane(*this) || count < 2) return 0;
    const char* b = Items(*this);
    if (!b) return 0;
    return std::memcmp(b, b + int64_t(count - 1) * itemSize, size_t(itemSize)) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Sorting

namespace {

// The bytes a key of each type reads, or -1 for an unknown type. SortItems uses it to refuse keys
// that would reach past the item, because the comparisons do not check that again.
int KeyWidth(int type) {
    switch (type) {
    case 0:
        return 1;
    case 1:
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    case 5:
        return 8;
    case 6:
        return 1; // at least the NUL
    default:
        return -1;
    }
}

template <class T> T Load(const char* p) {
    T v;
    // Key offsets can be any number, so the value is copied out and not read through a pointer
    // that may be misaligned.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> int Order(T x, T y) {
    // Compares instead of subtracting, since the difference of two 32-bit values can overflow and
    // change sign.
    return x < y ? -1 : (y < x ? 1 : 0);
}

// -1, 0, 1 as X is below, equal to or above Y on one key; 2 when they differ without an
// order (two floating values of which one is not a number).
int CompareKey(const char* x, const char* y, const LSTKEY& key, int itemSize) {
    const char* a = x + key.offset;
    const char* b = y + key.offset;
    switch (key.type) {
    case 0:
        return Order(Load<uint8_t>(a), Load<uint8_t>(b));
    case 1:
        return Order(Load<int16_t>(a), Load<int16_t>(b));
    case 2:
        return Order(Load<uint16_t>(a), Load<uint16_t>(b));
    case 3:
        return Order(Load<int32_t>(a), Load<int32_t>(b));
    case 4:
        return Order(Load<uint32_t>(a), Load<uint32_t>(b));
    case 5: {
        double u = Load<double>(a), v = Load<double>(b);
        if (u == v) return 0;
        return u < v ? -1 : (u > v ? 1 : 2);
    }
    default: {
        int c = platform::Collate(FieldText(x, itemSize, key.offset),
                                  FieldText(y, itemSize, key.offset), false);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

// Whether the adjacent pair X, Y is out of order: the first key on which they differ
// decides.
bool OutOfOrder(const char* x, const char* y, const LSTKEY* keys, int keyCount, int itemSize) {
    for (int k = 0; k < keyCount; ++k) {
        int c = CompareKey(x, y, keys[k], itemSize);
        if (c == 0) continue;
        // Order 0 asks for an exchange when X is above Y, order 1 when it is below. A result of 2
        // satisfies neither, so a pair without an order stays as it stands.
        if (keys[k].order == 0) return c == 1;
        if (keys[k].order == 1) return c == -1;
        // Any other order ends the comparison without an exchange, so keys behind this one have no
        // say for the pair.
        return false;
    }
    return false;
}

// The keys under which the exchange rule is a strict weak order over these items, in
// *used (a last key whose order is neither up nor down never exchanges and is left out);
// false when it is none: a key of such an order before others, or a floating field that is
// not a number, leaves pairs unordered in a way that depends on where the items stand.
bool WeakOrderKeys(const char* base, int n, int64_t size, const LSTKEY* keys, int keyCount,
                   int* used) {
    int k = 0;
    while (k < keyCount && keys[k].order <= 1)
        ++k;
    // Only the last key may have such an order. Orders 0, 1, 5 give k = 2 and two keys to use;
    // orders 0, 5, 1 stop at k = 1, which is below 2, and the result is false.
    if (k < keyCount - 1) return false;
    *used = k;
    for (int j = 0; j < k; ++j) {
        if (keys[j].type != 5) continue;
        for (int i = 0; i < n; ++i)
            if (std::isnan(Load<double>(base + i * size + keys[j].offset))) return false;
    }
    return true;
}

// The order that repeated exchanges of adjacent items out of order reach, when the rule is
// a strict weak order: exactly the stable sort on it. False (nothing changed) when the
// memory for it cannot be had.
bool StableSortOnKeys(char* base, int n, int64_t size, const LSTKEY* keys, int keyCount,
                      int itemSize) {
    try {
        std::vector<int32_t> order(size_t(n), 0);
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            // The sort asks whether a belongs before b. That is so exactly when the pair with b
            // first would be out of order, hence the swapped arguments.
            return OutOfOrder(base + b * size, base + a * size, keys, keyCount, itemSize);
        });
        // The sorted items are gathered in a second buffer and copied back in one step. Both
        // allocations come before that copy, so running out of memory leaves the items as they
        // were.
        std::vector<char> sorted(size_t(n * size));
        for (int i = 0; i < n; ++i)
            std::memcpy(sorted.data() + i * size, base + order[size_t(i)] * size, size_t(size));
        std::memcpy(base, sorted.data(), sorted.size());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// What CompareOnField needs to know, handed through the context pointer of qsort_r because the
// callback sees nothing but two item addresses.
struct FieldSort {
    int offset;
    int length;
    int type;
    int descending;
    int itemSize;
};

int CompareOnField(const void* p, const void* q, void* context) {
    const auto& f = *static_cast<const FieldSort*>(context);
    const char* a = static_cast<const char*>(p);
    const char* b = static_cast<const char*>(q);
    int c;
    switch (f.type) {
    case 6:
        c = platform::Collate(FieldText(a, f.itemSize, f.offset),
                              FieldText(b, f.itemSize, f.offset), false);
        break;
    case 1:
        c = Order(Load<int16_t>(a + f.offset), Load<int16_t>(b + f.offset));
        break;
    case 2:
        c = Order(Load<uint16_t>(a + f.offset), Load<uint16_t>(b + f.offset));
        break;
    case 3:
        c = Order(Load<int32_t>(a + f.offset), Load<int32_t>(b + f.offset));
        break;
    default:
        // Types 4 and 5, which are numbers for SortItems, are compared here as raw bytes over the
        // given length, as are all types not listed above.
        c = std::memcmp(a + f.offset, b + f.offset, size_t(f.length));
        break;
    }
    return f.descending ? -c : c;
}

int CompareWhole(const void* p, const void* q, void* context) {
    return std::memcmp(p, q, size_t(*static_cast<const int*>(context)));
}

int CallCompare(const void* p, const void* q, void* context) {
    // Carries the caller's plain comparison function through the context pointer, as qsort_r wants
    // a callback with three arguments.
    return reinterpret_cast<int (*)(const void*, const void*)>(context)(p, q);
}

} // namespace

int LIST::SortItems(const LSTKEY* keys, int keyCount, int first, int n) {
    if (n <= 1) return 1;
    if (!Sane(*this) || first < 0 || int64_t(first) + n > count) return 0;
    if (keyCount < 0 || (keyCount > 0 && !keys)) return 0;
    for (int k = 0; k < keyCount; ++k) {
        int width = KeyWidth(keys[k].type);
        // The whole key has to lie inside the item. This is the one check that lets CompareKey
        // read fields directly.
        if (width < 0 || keys[k].offset < 0 || keys[k].offset + width > itemSize) return 0;
    }
    char* b = Items(*this);
    if (!b) return 0;
    void* temp = nullptr;
    // Taken before the way of sorting is chosen, so a lack of memory returns 0 with the list
    // untouched.
    if (!MM0(&temp, itemSize)) return 0;
    char* t = static_cast<char*>(temp);
    const int64_t s = itemSize;
    char* base = b + int64_t(first) * s;
    int used = 0;
    // With no key left to sort on the order is already right. If the stable sort cannot get its
    // memory, control falls through to the exchanges, which need just the one work item and reach
    // the same order.
    if (WeakOrderKeys(base, n, s, keys, keyCount, &used) &&
        (used == 0 || StableSortOnKeys(base, n, s, keys, used, itemSize))) {
        MM1(&temp);
        return 1;
    }
    // Otherwise the exchanges themselves: passes from the end, each bringing the smallest
    // item left to the front, until a pass changes nothing.
    for (int j = 0; j < n - 1; ++j) {
        bool swapped = false;
        // After pass j the place j is settled, so the next pass stops short of it. For 3 1 2, the
        // first pass keeps the pair 1 2 and exchanges 3 and 1, giving 1 3 2; the second exchanges
        // 3 and 2.
        for (int k = n - 2; k >= j; --k) {
            char* x = base + k * s;
            char* y = x + s;
            if (OutOfOrder(x, y, keys, keyCount, itemSize)) {
                std::memcpy(t, x, size_t(s));
                std::memcpy(x, y, size_t(s));
                std::memcpy(y, t, size_t(s));
                swapped = true;
            }
        }
        if (!swapped) break;
    }
    MM1(&temp);
    return 1;
}

int LIST::Sort(int fieldOffset, int keyType, int descending) {
    // The values are cut to the width of the key here, and the check that follows rejects offsets
    // and types that did not fit. Descending becomes the key's order, so it must be 0 or 1:
    // another order exchanges nothing.
    LSTKEY key{int16_t(fieldOffset), 0, uint8_t(keyType), uint8_t(descending)};
    if (fieldOffset < 0 || fieldOffset > INT16_MAX || keyType < 0 || keyType > 255) return 0;
    return SortItems(&key, 1, 0, count);
}

int LIST::QuickSort(int (*compare)(const void*, const void*)) {
    return QuickSortRange(0, count, compare);
}

int LIST::QuickSortRange(int first, int n, int (*compare)(const void*, const void*)) {
    if (!Sane(*this) || !InRange(*this, first, n)) return 0;
    if (n <= 1) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    int size = itemSize;
    // A null compare function sorts on all the bytes of the item. Unlike SortItems, equal items
    // may end up in any order, as qsort_r does not promise to keep it.
    if (compare)
        qsort_r(b + int64_t(first) * size, size_t(n), size_t(size), CallCompare,
                reinterpret_cast<void*>(compare));
    else
        qsort_r(b + int64_t(first) * size, size_t(n), size_t(size), CompareWhole, &size);
    return 1;
}

int LIST::QuickSortOnField(int fieldOffset, int length, int keyType, int descending) {
    if (!Sane(*this)) return 0;
    // The width follows from the type where that fixes it, and length is then ignored; for the raw
    // comparison it is length itself. This width is what gets checked against the item.
    int width = keyType == 6 ? 1 : keyType == 1 || keyType == 2 ? 2 : keyType == 3 ? 4 : length;
    if (width < 0 || !FieldFits(*this, fieldOffset, width) || (keyType == 6 && width == 0))
        return 0;
    if (count <= 1) return 1;
    char* b = Items(*this);
    if (!b) return 0;
    FieldSort f{fieldOffset, length, keyType, descending, itemSize};
    qsort_r(b, size_t(count), size_t(itemSize), CompareOnField, &f);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Closing figures

int LIST::Loop() {
    if (!Sane(*this) || count == 0) return 0;
    // Closing twice adds nothing. A list of one item is not yet looped, so it becomes two equal
    // items.
    if (IsLooped()) return 1;
    return DuplicateItems(0, 1);
}

int LIST::Unloop() {
    if (!IsLooped()) return 1;
    // Removes one closing item only: two equal items become one, and a figure closed several times
    // over needs several calls.
    return RemoveItem(count - 1);
}

// ---------------------------------------------------------------------------------------
// Text-buffer use

int LIST::AddStringChars(const char* text) {
    if (itemSize != 1) return 0;
    if (!text) return 1;
    size_t n = std::strlen(text);
    if (n > size_t(INT32_MAX)) return 0;
    // The NUL of the text is not added, so calls can follow one another to build one text. The
    // guard byte behind the last item still ends it, provided the capacity is full or the spare
    // room is zero.
    return AddItems(text, int(n));
}

int LIST::AddString(const char* text) {
    if (itemSize != 1 || !Sane(*this)) return 0;
    if (!text) text = "";
    size_t n = std::strlen(text);
    if (n >= size_t(INT32_MAX)) return 0;
    std::vector<char> keep;
    // The text may be a piece of this buffer, and the step below drops the closing NUL it could
    // end on, so it is secured with its own NUL beforehand.
    const char* src = Aside(*this, Block(*this), text, int64_t(n) + 1, keep);
    int oldCount = count;
    if (count > 0) {
        const char* b = Items(*this);
        if (!b) return 0;
        // Drops the old closing NUL so that the texts join: "ab" with its NUL plus "cd" gives
        // "abcd" and a single NUL, five items in all. The old count is restored if the addition
        // fails.
        if (b[count - 1] == 0) --count;
    }
    if (!AddItems(src, int(n) + 1)) {
        count = oldCount;
        return 0;
    }
    return 1;
}

int LIST::AddResourceString(int id, HMODULE module) {
    if (itemSize != 1) return 0;
    char text[256];
    orvex::LoadResourceString(module, id, text, sizeof text);
    return AddStringChars(text);
}

int LIST::NewLines(int n) {
    if (itemSize != 1 || !Sane(*this) || n < 0) return 0;
    if (n == 0) return 1;
    int pos = count;
    if (count > 0) {
        const char* b = Items(*this);
        if (!b) return 0;
        // The new lines go in front of a closing NUL, so they belong to the text: "ab" NUL becomes
        // "ab" CR LF NUL.
        if (b[count - 1] == 0) pos = count - 1;
    }
    if (int64_t(n) * 2 > INT32_MAX) return 0;
    if (!InsertItems(nullptr, 2 * n, pos)) return 0;
    char* b = Block(*this);
    for (int k = 0; k < n; ++k) {
        b[pos + 2 * k] = '\r';
        b[pos + 2 * k + 1] = '\n';
    }
    return 1;
}

int LIST::AddLine(const char* text) {
    // The characters are added at the end of the items, behind a closing NUL if there is one.
    // Lines are therefore built in a buffer that has not been closed by AddString.
    if (!AddStringChars(text)) return 0;
    return NewLines(1);
}

int LIST::WordBreak(int width) {
    // A width below 2 could never place a character after the LF that opens each line.
    if (itemSize != 1 || !Sane(*this) || width < 2) return 0;
    static const char kCrLf[2] = {'\r', '\n'};
    int column = 0;
    // The block is asked for again at each character, since a break inserted in the last round may
    // have moved it. The count is also read anew, as the text grows.
    for (int p = 0;; ++p) {
        const char* b = Items(*this);
        if (p >= count || !b || b[p] == 0) break;
        // A CR already in the text restarts the line, and its LF then counts as column 1, the same
        // state as after a break made here.
        if (b[p] == '\r')
            column = 0;
        else
            ++column;
        if (column < width) continue;
        int q = -1;
        // Looks back over at most width - 1 characters for a space. Width 5 with "ab cdef" reaches
        // column 5 at "d", finds the space at 2 and turns it into CR LF.
        for (int k = p; k > p - (width - 1) && k >= 0; --k)
            if (b[k] == ' ') {
                q = k;
                break;
            }
        if (q >= 0) {
            if (!ReplaceItemsAt(q, 1, kCrLf, 2)) return 0;
            // This is the place of the LF, so the loop goes on with the first character of the new
            // line.
            p = q + 1;
        } else {
            // A word too long for the line is split behind the present character, and p then
            // stands on the inserted LF.
            if (!InsertItems(kCrLf, 2, p + 1)) return 0;
            p = p + 2;
        }
        column = 1; // the LF of the break is the first column of the new line
    }
    return 1;
}

int LIST::ReplaceNewLines(const char* text) {
    if (itemSize != 1) return 0;
    if (!text) text = "";
    // A null text has become an empty one, so the line ends are simply removed.
    return ReplaceItems("\r\n", 2, text, int(std::strlen(text)));
}

int LIST::AddTextLines(const char* text, int firstLine, int lastLine, const char* newLine) {
    if (itemSize != 1 || !Sane(*this) || !text || firstLine < 1 || lastLine < firstLine) return 0;
    const char* start = text;
    for (int line = 1; line < firstLine; ++line) {
        const char* lf = std::strchr(start, '\n');
        // This counts as success, so the caller cannot tell it from lines that were added except
        // by the count.
        if (!lf) return 1; // fewer lines than firstLine: nothing appended
        start = lf + 1;
    }
    const char* end = start;
    const char* lf = nullptr;
    for (int line = firstLine; line <= lastLine; ++line) {
        // When the text ends before lastLine, lf is null and everything from start on is taken.
        // Otherwise end moves on behind each line end.
        lf = std::strchr(end, '\n');
        if (!lf) break;
        end = lf + 1;
    }
    std::vector<char> keep;
    int ok;
    if (lf) {
        // The closing LF and the CR before it stay out.
        const char* stop = lf;
        if (stop > start && stop[-1] == '\r') --stop;
        std::string part(start, stop);
        ok = AddItems(part.c_str(), int(part.size()) + 1);
    } else {
        std::string part(start);
        ok = AddItems(part.c_str(), int(part.size()) + 1);
    }
    if (!ok) return 0;
    // The replacement runs over the whole buffer, so line ends that were there before this call
    // are changed too.
    if (newLine) return ReplaceNewLines(newLine);
    return 1;
}

int LIST::AddTabbedFields(const LIST* source, int first, int n, int fieldA, int fieldB,
                          HMODULE module, int resourceId) {
    if (itemSize != 1 || !source || source == this || !Sane(*source) || first < 0 || n < 0)
        return 0;
    // Zero stands for all items from first to the end. This has to come before the range check,
    // which would accept 0 as an empty range.
    if (n == 0) n = source->count - first;
    if (n < 0 || int64_t(first) + n > source->count) return 0;
    int size = source->itemSize;
    // A negative field offset means that the field is not wanted; its text is then empty below.
    if (fieldA >= size || fieldB >= size) return 0;
    const char* b = n > 0 ? Items(*source) : nullptr;
    if (n > 0 && !b) return 0;
    std::string row;
    if (resourceId != -1) {
        char label[256];
        orvex::LoadResourceString(module, resourceId, label, sizeof label);
        row += label;
        if (n > 0) row += '\t';
    }
    for (int k = 0; k < n; ++k) {
        const char* item = b + int64_t(first + k) * size;
        std::string_view a = fieldA >= 0 ? FieldText(item, size, fieldA) : std::string_view();
        std::string_view c = fieldB >= 0 ? FieldText(item, size, fieldB) : std::string_view();
        if (a.empty() && c.empty()) {
            // An item without any text still gets a space, so its column is not empty.
            row += ' ';
        } else {
            row += a;
            if (!a.empty() && !c.empty()) row += ' ';
            row += c;
        }
        if (k < source->count - 1) row += '\t';
    }
    // The row is added with a NUL of its own behind whatever the buffer holds. Unlike AddString, a
    // closing NUL already there is kept and separates the rows.
    return AddItems(row.c_str(), int(row.size()) + 1);
}

// ---------------------------------------------------------------------------------------
// Typed lists

namespace {

template <class T> std::string JoinValues(const LIST& l) {
    std::string text;
    const char* b = Items(l);
    if (!b || l.itemSize != int(sizeof(T))) return text;
    for (int i = 0; i < l.count; ++i) {
        // The comma precedes each value but the first, so 3, -1 and 7 give "3,-1,7". An empty list
        // and one of another item size both give an empty text.
        if (i) text += ',';
        text += std::to_string(Load<T>(b + int64_t(i) * sizeof(T)));
    }
    return text;
}

template <class T> int ParseValues(LIST& l, const char* text) {
    if (l.itemSize != int(sizeof(T)) || !text) return 0;
    while (*text == ' ')
        ++text;
    // A text of nothing but spaces is an empty list, not an error. The values are added to those
    // already in the list.
    if (!*text) return 1;
    int32_t value = 0;
    for (int n = 0; STRING_ReadTokenLong(text, &value, ',', n); ++n) {
        // Values are cut to the item type: 70000 becomes 4464 in a 16-bit list. If an addition
        // fails, the values added before it stay.
        T item = T(value);
        if (!l.AddItem(&item)) return 0;
    }
    return 1;
}

} // namespace

int LSSHORT::ToTextList(LIST* target) const {
    if (!target || itemSize != 2) return 0;
    // The target must be a text buffer of 1-byte items, since AddString refuses any other.
    return target->AddString(JoinValues<int16_t>(*this).c_str());
}
int LSSHORT::ToString(char* text, int maxLength) const {
    if (itemSize != 2) return 0;
    return orvex::CopyCut(text, maxLength, JoinValues<int16_t>(*this));
}
int LSSHORT::FromString(const char* text) {
    return ParseValues<int16_t>(*this, text);
}

int LSLONG::ToTextList(LIST* target) const {
    if (!target || itemSize != 4) return 0;
    return target->AddString(JoinValues<int32_t>(*this).c_str());
}
int LSLONG::ToString(char* text, int maxLength) const {
    if (itemSize != 4) return 0;
    return orvex::CopyCut(text, maxLength, JoinValues<int32_t>(*this));
}
int LSLONG::FromString(const char* text) {
    return ParseValues<int32_t>(*this, text);
}

// ---------------------------------------------------------------------------------------
// Memory helpers

void* MM0(void** holder, int n) {
    // The bytes are not zeroed. A negative n allocates nothing and ends in the same message as a
    // lack of memory. The block is freed through its address by MM1 or MM5.
    HGLOBAL h = n >= 0 ? GlobalAlloc(GMEM_FIXED, SIZE_T(n)) : 0;
    void* p = nullptr;
    if (h) {
        p = GlobalLock(h);
        GlobalUnlock(h);
    }
    if (!p) orvex::ReportOutOfMemory(orvex::kMbIconError);
    // The holder is written in both cases, so it holds null after a failure and never an old
    // pointer.
    if (holder) *holder = p;
    return p;
}

int MM1(void** holder) {
    if (!holder || !*holder) return 1;
    HGLOBAL h = GlobalHandle(*holder);
    // GlobalFree returns 0 on success. On failure the holder keeps its pointer and the result is
    // 0; after a success it is null, so a second call does nothing.
    if (!h || GlobalFree(h) != 0) return 0;
    *holder = nullptr;
    return 1;
}

int MM3(const void* bytes, int n) {
    // An empty range counts as all zero, even with a null address.
    if (n <= 0) return 1;
    if (!bytes) return 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; i < n; ++i)
        if (p[i]) return 0;
    return 1;
}

char* MM4(int n) {
    if (n <= 0) return nullptr;
    char* p = static_cast<char*>(MM0(nullptr, n));
    // Only the first byte is set, which makes the buffer an empty text; the other bytes are
    // undefined.
    if (p) p[0] = 0;
    return p;
}

void MM5(void** holder) {
    if (!holder) return;
    if (*holder) {
        // Unlike MM1, the holder is cleared whatever the outcome, and nothing is reported.
        if (HGLOBAL h = GlobalHandle(*holder)) GlobalFree(h);
    }
    *holder = nullptr;
}

void MEMORY_ShiftBlock(void* address, int shift, int n) {
    if (!address || n <= 0) return;
    char* p = static_cast<char*>(address);
    // The shift is in bytes and may be negative. Source and destination may overlap, but the
    // caller must own the memory at both places.
    std::memmove(p + shift, p, size_t(n));
}

// ---------------------------------------------------------------------------------------
// Files

int LIST::Write(HFILE fileHandle) const {
    if (fileHandle <= 0 || !Sane(*this)) return 0;
    int64_t bytes = int64_t(count) * itemSize;
    // An empty list writes nothing and succeeds, even when it never had a block. Only the counted
    // items go to the file, not the spare room.
    if (bytes == 0) return 1;
    const char* b = Items(*this);
    return b && WriteHere(fileHandle, b, bytes) ? 1 : 0;
}

// The item size, count and capacity must already be in the header: they say how much to read from
// the present position. They are held against the rest of the file before anything is allocated,
// and the capacity may come out lower than the header said.
int LIST::Read(HFILE fileHandle) {
    int64_t left = BytesLeft(fileHandle);
    if (left < 0 || !PlausibleHeader(*this, left)) return 0;
    int32_t room = CapacityToAllocate(*this, left);
    int64_t bytes = BlockBytes(room, itemSize);
    // A new block is not zeroed where the items are read into: only the room after them is
    // (and the whole block when the read fails), so that a large list is written once.
    const bool fresh = !data;
    HGLOBAL h = data ? GlobalReAlloc(data, SIZE_T(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT)
                     : GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes));
    if (!h) {
        count = 0;
        capacity = 0;
        return 0;
    }
    data = h;
    capacity = room;
    char* b = Block(*this);
    if (!b) return 0;
    const int64_t itemBytes = int64_t(count) * itemSize;
    // With 3 items of 4 bytes and room for 5 the block has 21 bytes, of which the 9 from offset 12
    // on are cleared here.
    if (fresh) std::memset(b + itemBytes, 0, size_t(bytes - itemBytes));
    // Needed for a reused block, where re-sizing clears only bytes that are added and an old item
    // may stand at this place.
    b[bytes - 1] = 0;
    if (ReadHere(fileHandle, b, itemBytes)) return 1;
    if (fresh) std::memset(b, 0, size_t(itemBytes));
    return 0;
}

int LIST::AllocAndRead(HFILE fileHandle) {
    data = 0; // whatever the file held there names no block of ours
    // An empty list needs no block, so none is made and the capacity is reset to match. Any block
    // the list owned must have been freed before its header was overwritten.
    if (count == 0) {
        capacity = 0;
        return 1;
    }
    return Read(fileHandle);
}

int LIST::WriteWithHeader(HFILE fileHandle) const {
    if (fileHandle <= 0 || !Sane(*this)) return 0;
    // The file gets the header with its handle cleared, then the items. The capacity is stored as
    // it is, so it may promise more than the file holds; CapacityToAllocate allows for that on
    // reading.
    LIST header = FileHeader(*this);
    if (!WriteHere(fileHandle, &header, sizeof header)) return 0;
    return Write(fileHandle);
}

int LIST::WriteWithHeaderAndClear(HFILE fileHandle) {
    // The list is emptied only once everything has been written, so a failed write loses nothing.
    if (!WriteWithHeader(fileHandle)) return 0;
    Clear();
    return 1;
}

int LIST::ReadWithHeader(HFILE fileHandle) {
    LIST header;
    if (fileHandle <= 0 || !ReadHere(fileHandle, &header, sizeof header)) return 0;
    // Measured behind the header, so this is exactly what is left for the items. The header was
    // read into a local copy, and a bad one leaves the list as it was.
    int64_t left = BytesLeft(fileHandle);
    if (left < 0 || !PlausibleHeader(header, left)) return 0;
    header.data = data; // the list keeps its own block
    *this = header;
    return Read(fileHandle);
}

int LIST::LoadData(const char* fileName) {
    if (!fileName || itemSize <= 0) return 0;
    HFILE h = _lopen(fileName, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return 0;
    int64_t size = orvex::FileSizeOf(h);
    int ok = 0;
    if (size >= 0) {
        Destroy();
        // The file has no header, so the count comes from its size: 10 bytes with items of 4 give
        // 2 items, and the last 2 bytes are ignored.
        count = capacity = int32_t(size / itemSize);
        ok = orvex::FileSeekTo(h, 0) && Read(h);
    }
    _lclose(h);
    return ok;
}

int LIST::LoadWithHeader(const char* fileName) {
    if (!fileName) return 0;
    HFILE h = _lopen(fileName, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return 0;
    LIST header;
    int ok = 0;
    if (ReadHere(h, &header, sizeof header) && PlausibleHeader(header, BytesLeft(h))) {
        // The item size the list had before the call is what the program expects. A file with
        // another size is read as it is and then converted, so its items are cut or filled up with
        // zero bytes.
        int wanted = itemSize;
        // The list's block is freed before the header is replaced, as the handle would be lost
        // with it.
        Destroy();
        header.data = 0;
        *this = header;
        ok = AllocAndRead(h);
        if (ok && wanted > 0 && wanted != itemSize) ok = SetItemSize(wanted);
    }
    _lclose(h);
    return ok;
}

namespace {

// Shows internal error 2008 ("Ecriture dans le fichier %s impossible !") for a file.
void ShowWriteError(const char* fileName) {
    std::string text = orvex::FormatResourceText(206, fileName, 511);
    std::string title = orvex::FormatResourceText(215, nullptr, 199);
    orvex::ShowMessageBox(text.c_str(), title.c_str(), orvex::kMbIconWarning);
}

} // namespace

int LIST::SaveFile(const char* fileName, int withHeader, int withItems, int append) const {
    if (!fileName || !Sane(*this)) return 0;
    // Checked before the file is opened or created, so a list with unreachable items does not
    // touch it.
    if (withItems && count > 0 && !Items(*this)) return 0;
    LIST headerOnly = FileHeader(*this);
    // Both ways of saving share this: an optional header, then the optional items, at the present
    // position of the file.
    auto writeAll = [&](HFILE h) {
        if (withHeader && !WriteHere(h, &headerOnly, sizeof headerOnly)) return false;
        return !withItems || Write(h);
    };
    if (append) {
        // The file is held without sharing for the whole append.
        HANDLE target = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, 0);
        if (target == INVALID_HANDLE_VALUE) return 0;
        HFILE t = HFILE(target);
        // Moves to the end, so the new content follows what the file already had; a file that was
        // just created is simply empty.
        bool ok = _llseek(t, 0, 2) != HFILE_ERROR && writeAll(t);
        _lclose(t);
        return ok ? 1 : 0;
    }
    // A new content goes to a scratch file beside the old one and replaces it only when
    // complete, so a failed save leaves the previous file as it was.
    platform::SafeSave save;
    if (!save.Begin(fileName)) return 0;
    return writeAll(save.File()) && save.Commit() ? 1 : 0;
}

int LIST::SaveWithHeader(const char* fileName) const {
    return SaveFile(fileName, 1, 1, 0);
}
int LIST::SaveData(const char* fileName) const {
    return SaveFile(fileName, 0, 1, 0);
}
int LIST::SaveDataEx(const char* fileName, int append) const {
    return SaveFile(fileName, 0, 1, append);
}

int LIST::OpenLockedFile(const char* fileName, HFILE* handle) {
    // The handle is 0 unless the call succeeds. On success the file stays open, and it is for
    // SaveLockedFile or CloseLockedFile to close it.
    if (handle) *handle = 0;
    if (!fileName || !handle) return 0;
    if (GetFileAttributesA(fileName) != INVALID_FILE_ATTRIBUTES) {
        HFILE h = FILE_OpenMode(fileName, OF_READWRITE | OF_SHARE_EXCLUSIVE);
        if (h == HFILE_ERROR) return 0;
        LIST header;
        bool ok = ReadHere(h, &header, sizeof header) && PlausibleHeader(header, BytesLeft(h));
        // A file that is empty or has another item size still opens successfully, but none of its
        // items are taken over.
        if (ok && header.itemSize == itemSize && header.count > 0) {
            // The items are appended straight from the file.
            char* b =
                Sane(*this) && (count == 0 || Items(*this)) ? Room(*this, header.count) : nullptr;
            ok = b && ReadHere(h, b + int64_t(count) * itemSize, int64_t(header.count) * itemSize);
            // The count rises only after the whole read succeeded, so a file that breaks off
            // leaves the list with its own items.
            if (ok) count += header.count;
        }
        if (!ok) {
            _lclose(h);
            return 0;
        }
        *handle = h;
        return 1;
    }
    // CREATE_NEW fails when the file has appeared since the test above, so another program's file
    // is not overwritten. Sharing mode 0 keeps the new file locked like an existing one.
    HANDLE created = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, 0);
    if (created == INVALID_HANDLE_VALUE) {
        ShowWriteError(fileName);
        return 0;
    }
    HFILE h = HFILE(created);
    // A new file holds the header of an empty list, whatever this list holds now.
    LIST header = FileHeader(*this);
    header.count = 0;
    header.capacity = 0;
    if (!WriteHere(h, &header, sizeof header)) {
        _lclose(h);
        // A file without a complete header would be refused at the next opening, so it is removed.
        DeleteFileA(fileName);
        return 0;
    }
    *handle = h;
    return 1;
}

int LIST::SaveLockedFile(const char* fileName, HFILE handle) const {
    if (handle <= 0) return 0;
    // Backup: the name with its extension replaced by "old", when the file name has one.
    if (fileName) {
        std::string name(fileName);
        size_t slash = name.find_last_of("\\/");
        size_t dot = name.find_last_of('.');
        // The dot must come after the last separator, or it belongs to a directory name. For
        // "data\list.cfg" the backup is "data\list.old"; a name without an extension gets none.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
            std::string backup = name.substr(0, dot + 1) + "old";
            platform::SafeSave b;
            if (b.Begin(backup.c_str())) {
                char chunk[512];
                // The old content is read through the handle that holds the lock, not by opening
                // the file a second time, which the exclusive mode would refuse.
                bool copied = orvex::FileSeekTo(handle, 0);
                while (copied) {
                    UINT got = _lread(handle, chunk, sizeof chunk);
                    if (got == UINT(HFILE_ERROR)) copied = false;
                    if (got == 0 || !copied) break;
                    copied = WriteHere(b.File(), chunk, got);
                }
                // A backup that could not be copied whole leaves the previous one.
                if (copied) b.Commit();
            }
        }
    }
    // The copying has moved the position to the end, so it must go back before the new content is
    // written. A failed backup does not stop the save.
    int ok = orvex::FileSeekTo(handle, 0) && WriteWithHeader(handle);
    // The handle is closed whether the write worked or not and must not be used again. An error on
    // closing also makes the save a failure.
    if (_lclose(handle) != 0) ok = 0;
    return ok;
}

int LIST::CloseLockedFile(HFILE handle) {
    if (handle <= 0) return 0;
    // Nothing is written: the items in memory are dropped as far as the file is concerned, and
    // closing it ends the lock.
    _llseek(handle, 0, 2);
    return _lclose(handle) == 0 ? 1 : 0;
}

std::string orvex::ListText(const LIST& list) {
    const char* b = static_cast<const char*>(list.UseItems());
    if (!b || list.count <= 0) return {};
    // Ends at the first NUL or at count, whichever comes first, so a buffer closed by AddString
    // and one built without a NUL both give their text. The count is taken as bytes, which suits
    // 1-byte items.
    return std::string(b, strnlen(b, size_t(list.count)));
}
