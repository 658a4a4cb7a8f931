// CALLPARAMS: the parameter block the engine hands to outside code (plug-in events, object
// wizards, order libraries, keyword functions of outside libraries). Its layout is a binary
// interface: 332 bytes, packed, little-endian.
//
// The fields that named memory (scene, catalogue, texts, supplier, answer buffer) hold 32-bit
// handles of the call-block table, never addresses: the engine registers a block when it hands
// it out and revokes it when the call returns, so a handle kept by outside code afterwards
// resolves to nothing instead of reaching freed memory.
#pragma once

#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SCENE;
struct CATALOG;
struct SUPPLIER;

#pragma pack(push, 1)

struct CALLPARAMS {
    int32_t scene;         // call-block handle of the SCENE the call concerns
    int32_t catalog;       // handle of a CATALOG a host lends, 0 in every block the engine fills
    int32_t catalogName;   // handle of the catalogue's NUL-terminated name (read with catalog)
    int32_t supplier;      // handle of the SUPPLIER record of an order call
    int32_t reserved16;    // 0 in every block the engine fills
    int32_t orderDir;      // handle of the order folder text of an order call
    int16_t orderYear;     // delivery year of an order call
    int16_t orderWeek;     // delivery week of an order call
    int32_t window;        // the caller's window
    uint8_t reserved32[8]; // 0 in every block the engine fills
    int32_t configIni;     // handle of the scene's configuration INI path (order calls)
    char orderFile[260];   // the order file to write (order calls)
    int32_t objectId;      // the object the call concerns; -1 for none
    char orderText[16];    // the order text of an order call
    int32_t answerBuffer;  // handle of a buffer the outside code may fill, else 0
    int32_t answerSize;    // its size in bytes

    CALLPARAMS(); // all zero, object id -1

    // One information item as text: at most size - 1 characters and a NUL; the empty text for
    // an unknown id or a field naming nothing. Always 1.
    int GetInfo(int id, char* out, int size) const;
    // Stores a text into a writable item (only the answer buffer, when there is one): at most
    // the buffer's size - 1 characters and a NUL. 1 when written, 0 for any other id or no
    // live buffer.
    int SetInfo(int id, const char* text) const;
};

#pragma pack(pop)

static_assert(sizeof(CALLPARAMS) == 332);
static_assert(offsetof(CALLPARAMS, catalog) == 4);
static_assert(offsetof(CALLPARAMS, catalogName) == 8);
static_assert(offsetof(CALLPARAMS, supplier) == 12);
static_assert(offsetof(CALLPARAMS, reserved16) == 16);
static_assert(offsetof(CALLPARAMS, orderDir) == 20);
static_assert(offsetof(CALLPARAMS, orderYear) == 24);
static_assert(offsetof(CALLPARAMS, orderWeek) == 26);
static_assert(offsetof(CALLPARAMS, window) == 28);
static_assert(offsetof(CALLPARAMS, reserved32) == 32);
static_assert(offsetof(CALLPARAMS, configIni) == 40);
static_assert(offsetof(CALLPARAMS, orderFile) == 44);
static_assert(offsetof(CALLPARAMS, objectId) == 304);
static_assert(offsetof(CALLPARAMS, orderText) == 308);
static_assert(offsetof(CALLPARAMS, answerBuffer) == 324);
static_assert(offsetof(CALLPARAMS, answerSize) == 328);

// What a block lends to outside code for the length of one call.
struct CALLBLOCKLOAN {
    SCENE* scene = nullptr;
    CATALOG* catalog = nullptr;
    const char* catalogName = nullptr;
    const SUPPLIER* supplier = nullptr;
    const char* orderDir = nullptr;
    const char* configIni = nullptr;
    char* answer = nullptr; // the buffer outside code may fill
    int32_t answerSize = 0;
};

// Registers a block for the length of one outside call: fills the block's address fields with
// fresh handles of what it lends and gives the block its own handle, which is what outside code
// receives. Destroying it revokes them all: a copy of the block kept past the call names nothing.
class CALLBLOCKSCOPE {
  public:
    CALLBLOCKSCOPE(CALLPARAMS* block, const CALLBLOCKLOAN& loan);
    ~CALLBLOCKSCOPE();
    CALLBLOCKSCOPE(const CALLBLOCKSCOPE&) = delete;
    CALLBLOCKSCOPE& operator=(const CALLBLOCKSCOPE&) = delete;

    int32_t Handle() const { return handle_; }

  private:
    int32_t handle_ = 0;
    int32_t lent_[7] = {};
};

// The block of a call about a scene and one of its objects (plug-in events, object wizards,
// outside library functions of keywords): object id, window and an answer buffer (may be null)
// outside code may fill, lent for the length of the call as CALLBLOCKSCOPE does.
class SCENECALLBLOCK {
  public:
    SCENECALLBLOCK(SCENE* scene, int32_t objectId, HWND window, char* answer = nullptr,
                   int32_t answerSize = 0);
    int32_t Handle() const { return scope_.Handle(); }

  private:
    static CALLPARAMS Block(int32_t objectId, HWND window);
    static CALLBLOCKLOAN Loan(SCENE* scene, char* answer, int32_t answerSize);
    CALLPARAMS block_;
    CALLBLOCKSCOPE scope_;
};

// Lookups of call-block handles: null for 0, an unknown, a revoked handle or one of another kind.
const CALLPARAMS* CALLBLOCK_Find(int32_t handle);
SCENE* CALLBLOCK_Scene(int32_t handle);
CATALOG* CALLBLOCK_Catalog(int32_t handle);
const char* CALLBLOCK_Text(int32_t handle);
const SUPPLIER* CALLBLOCK_Supplier(int32_t handle);
// The answer buffer and its true size (the size registered, whatever the block copy says).
char* CALLBLOCK_Buffer(int32_t handle, int32_t* size);
// How an order call names its supplier: the record's name, or its identifier when the name is
// empty (each field read within its 32 bytes).
std::string SUPPLIER_GetDisplayName(const SUPPLIER& supplier);
// Live registrations (tests: every scope gives its handles back).
size_t CALLBLOCK_LiveCount();
