// The call parameter block and the table of what blocks lend to outside code.
#include "engine/model/scene/callparams.h"

#include "engine/model/tables/suplist.h"
#include "engine/base/string.h"
#include "platform/kernel/handle_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// What a handle was lent as. Look compares it, so the address is cast back only to the type it
// came from.
enum class Kind : uint8_t { Block, Scene, Catalog, Text, Supplier, Buffer };

// The address is borrowed: the table never frees it, and the lender must keep it alive until the
// handle is removed.
struct Lent {
    Kind kind;
    void* address;
    int32_t size; // buffers only
};

// Built at the first call, so it is ready even for code that runs during static initialisation.
platform::HandleTable<Lent>& Table() {
    static platform::HandleTable<Lent> table;
    return table;
}

// Null gets no entry and yields 0, so a 0 in a block field means that nothing was lent. The const
// taken off here is put back by the lookups for blocks, texts and suppliers.
int32_t Lend(Kind kind, const void* address, int32_t size = 0) {
    if (!address) return 0;
    return int32_t(Table().Add(Lent{kind, const_cast<void*>(address), size}));
}

// Zero and negative handles are turned away before the unsigned conversion, which would make
// 4294967295 of -1. A live handle of another kind also gives null, for example a text's handle
// passed to CALLBLOCK_Scene.
const Lent* Look(int32_t handle, Kind kind) {
    if (handle <= 0) return nullptr;
    const Lent* l = Table().Get(uint32_t(handle));
    return l && l->kind == kind ? l : nullptr;
}

// Reads at most max bytes, so a fixed field filled to its end without a terminator is not overrun.
std::string Bounded(const char* text, size_t max) {
    return std::string(text, strnlen(text, max));
}

} // namespace

std::string SUPPLIER_GetDisplayName(const SUPPLIER& supplier) {
    const std::string name = Bounded(supplier.name, sizeof supplier.name);
    return name.empty() ? Bounded(supplier.identifier, sizeof supplier.identifier) : name;
}

// The id is set after the clearing, which would otherwise leave it 0.
CALLPARAMS::CALLPARAMS() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    objectId = -1;
}

// Returns 1 even for an unknown id or a handle that no longer resolves; the text is then empty, so
// the result does not tell these cases apart.
int CALLPARAMS::GetInfo(int id, char* out, int size) const {
    std::string text;
    switch (id) {
    case 1:
        if (const char* dir = CALLBLOCK_Text(orderDir)) text = dir;
        break;
    case 2:
        text = Bounded(orderFile, sizeof orderFile);
        break;
    case 3:
        // Read as signed 16 bits: the bits 0xFFFF print as -1.
        text = std::to_string(int16_t(orderWeek));
        break;
    case 4:
        text = std::to_string(int16_t(orderYear));
        break;
    case 5:
        text = std::to_string(int32_t(objectId));
        break;
    case 6:
        if (const SUPPLIER* s = CALLBLOCK_Supplier(supplier))
            text = Bounded(s->identifier, sizeof s->identifier);
        break;
    case 7: {
        int32_t bufSize = 0;
        if (const char* buf = CALLBLOCK_Buffer(answerBuffer, &bufSize))
            text = Bounded(buf, size_t(std::max(0, bufSize)));
        break;
    }
    case 8:
        text = std::to_string(int32_t(answerSize));
        break;
    case 9:
        text = std::to_string(int32_t(window));
        break;
    default:
        break;
    }
    orvex::CopyCut(out, size, text);
    return 1;
}

// Only the answer, id 7, can be written. The method can be const because the text goes into the
// lent buffer and the block's own fields stay as they are.
int CALLPARAMS::SetInfo(int id, const char* text) const {
    if (id != 7) return 0;
    if (answerBuffer == 0) return 1; // no buffer: nothing to write
    int32_t bufSize = 0;
    char* buf = CALLBLOCK_Buffer(answerBuffer, &bufSize);
    if (!buf) return 0; // the host's call has ended
    // The block's size can narrow the lent size but never widen it: with 256 bytes lent, 100 gives
    // 100 and 500 still gives 256. Zero or less leaves the lent size.
    if (answerSize > 0) bufSize = std::min(bufSize, int32_t(answerSize));
    if (bufSize <= 0) return 1;
    orvex::CopyCut(buf, bufSize, text ? text : "");
    return 1;
}

CALLBLOCKSCOPE::CALLBLOCKSCOPE(CALLPARAMS* block, const CALLBLOCKLOAN& loan) {
    if (!block) return;
    // Entry i receives lent_[i], so this list and the assignments below must keep the same order.
    int32_t* fields[] = {&block->scene,    &block->catalog,   &block->catalogName, &block->supplier,
                         &block->orderDir, &block->configIni, &block->answerBuffer};
    lent_[0] = Lend(Kind::Scene, loan.scene);
    lent_[1] = Lend(Kind::Catalog, loan.catalog);
    lent_[2] = Lend(Kind::Text, loan.catalogName);
    lent_[3] = Lend(Kind::Supplier, loan.supplier);
    lent_[4] = Lend(Kind::Text, loan.orderDir);
    lent_[5] = Lend(Kind::Text, loan.configIni);
    // A buffer without a positive size is not lent, and the block's answerSize then becomes 0 too.
    lent_[6] = loan.answerSize > 0 ? Lend(Kind::Buffer, loan.answer, loan.answerSize) : 0;
    for (int i = 0; i < 7; ++i)
        *fields[i] = lent_[i];
    block->answerSize = lent_[6] ? loan.answerSize : 0;
    // The block gets a handle of its own, by which CALLBLOCK_Find returns it.
    handle_ = Lend(Kind::Block, block);
}

CALLPARAMS SCENECALLBLOCK::Block(int32_t objectId, HWND window) {
    CALLPARAMS block;
    block.objectId = objectId;
    block.window = int32_t(window);
    return block;
}

CALLBLOCKLOAN SCENECALLBLOCK::Loan(SCENE* scene, char* answer, int32_t answerSize) {
    CALLBLOCKLOAN loan;
    loan.scene = scene;
    // Address and size are set together or not at all.
    if (answer && answerSize > 0) {
        loan.answer = answer;
        loan.answerSize = answerSize;
    }
    return loan;
}

// The scope writes handles into block_, so block_ must be declared before scope_: members are
// built in declaration order. Destruction runs the other way, so the handles go while the block
// still exists.
SCENECALLBLOCK::SCENECALLBLOCK(SCENE* scene, int32_t objectId, HWND window, char* answer,
                               int32_t answerSize)
    : block_(Block(objectId, window)), scope_(&block_, Loan(scene, answer, answerSize)) {}

// Removes the table entries only; the lent objects stay with their owners, and the block's fields
// keep their old numbers. Zero entries were never lent and are skipped.
CALLBLOCKSCOPE::~CALLBLOCKSCOPE() {
    if (handle_) Table().Remove(uint32_t(handle_));
    for (int32_t h : lent_)
        if (h) Table().Remove(uint32_t(h));
}

const CALLPARAMS* CALLBLOCK_Find(int32_t handle) {
    const Lent* l = Look(handle, Kind::Block);
    return l ? static_cast<const CALLPARAMS*>(l->address) : nullptr;
}

SCENE* CALLBLOCK_Scene(int32_t handle) {
    const Lent* l = Look(handle, Kind::Scene);
    return l ? static_cast<SCENE*>(l->address) : nullptr;
}

CATALOG* CALLBLOCK_Catalog(int32_t handle) {
    const Lent* l = Look(handle, Kind::Catalog);
    return l ? static_cast<CATALOG*>(l->address) : nullptr;
}

const char* CALLBLOCK_Text(int32_t handle) {
    const Lent* l = Look(handle, Kind::Text);
    return l ? static_cast<const char*>(l->address) : nullptr;
}

const SUPPLIER* CALLBLOCK_Supplier(int32_t handle) {
    const Lent* l = Look(handle, Kind::Supplier);
    return l ? static_cast<const SUPPLIER*>(l->address) : nullptr;
}

// The size is set to 0 when the handle does not resolve, so a caller never works with an old
// value.
char* CALLBLOCK_Buffer(int32_t handle, int32_t* size) {
    const Lent* l = Look(handle, Kind::Buffer);
    if (size) *size = l ? l->size : 0;
    return l ? static_cast<char*>(l->address) : nullptr;
}

// Counts blocks and loans alike: a scope that lends just a scene and an answer buffer adds three,
// with the block itself.
size_t CALLBLOCK_LiveCount() {
    return Table().Size();
}
