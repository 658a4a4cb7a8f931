// Suppliers' order libraries: an outside library per supplier that turns the scene into the
// supplier's order file (and may check, process, list or send orders). The engine knows six
// order functions by name, finds out once per supplier which of them the library offers, and
// calls them with a call block registered for that call alone. Exporting an order file also
// writes, when the supplier asks for them, one DXF file per worktop beside the order file.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct SCENE;
struct SUPPLIER;
struct SUPLIST;
struct CALLPARAMS;
struct LIST;

enum OrderFunction : int {
    kOrderGenerate = 0,
    kOrderProcess = 1,
    kOrderCheck = 2,
    kOrderView = 3,
    kOrderServerConnection = 4,
    kOrderGetFileName = 5,
    kOrderFunctionCount = 6,
};

// Availability bit 0x01: the library has been probed; function i is bit i + 1.
constexpr uint16_t kOrderProbed = 0x01;
// Supplier flag: attach the worktop DXF files to the order.
constexpr uint16_t kSupplierWorktopDxf = 0x02;
// The scene option bit cleared for the length of an order call.
constexpr uint32_t kSceneOrderCallCleared = 0x20000000u;

// The name of order function i, null outside 0-5.
const char* ORDER_FunctionName(int index);

// 1 with the engine path of the library when the supplier's order-library name holds a dot,
// is a plain file name and the file is in the engine's folder; else 0 and an empty path.
ORVEX_API int SUPPLIER_GetOrderLibraryPath(const SUPPLIER* supplier, char* path, int size);
// Loads the library (message 20533 when it cannot be; a server registers itself); the module
// or null. The caller frees it.
HINSTANCE SUPPLIER_LoadOrderLibrary(const SUPPLIER* supplier);
// Fills the availability bits: 0x01, and the bit of each function the library offers.
ORVEX_API void SUPPLIER_ProbeOrderFunctions(SUPPLIER* supplier);
// Probes when the bits are 0, then answers the function's bit (0 when not offered).
ORVEX_API int SUPPLIER_HasOrderFunction(SUPPLIER* supplier, int index);
// The function's answer, or 0 when it is not offered or the call was not made. The block is
// registered for the call alone; the scene it names (may be null) has its option bit
// 0x20000000 cleared during the call and its option word restored afterwards.
ORVEX_API int SUPPLIER_CallOrderFunction(SUPPLIER* supplier, int index, CALLPARAMS* block,
                                         SCENE* scene, const char* orderDir,
                                         const char* configIni);

// Item size of out set to 32, the identifier of each supplier offering the function
// appended; the number of suppliers in the list.
ORVEX_API int SUPLIST_GetListForDllFunction(SUPLIST* list, int index, LIST* identifiers);
// Calls the function of the n-th supplier (from 0) among those that offer it; 1 when there
// is such a supplier (whatever the function answered), else 0.
ORVEX_API int SUPLIST_ExecDllFunction(SUPLIST* list, int n, int index, CALLPARAMS* block);

namespace orvex {

// Builds the order block and calls GenerateOrder; its answer, 0 for an unknown supplier.
// blockOut (332 bytes, may be null) gets the block as the library left it on success. With Ctrl
// held, the order file viewer ([Veltura] OrderViewer of the engine INI, "notepad" when absent)
// is started on the order file.
ORVEX_API int GenerateOrder(SCENE* scene, const char* supplierId, const char* orderText,
                            int32_t reserved, const char* orderDir, const char* orderFile, int year,
                            int week, HWND window, CALLPARAMS* blockOut);
// GenerateOrder, then the worktop DXF files when the supplier asks for them. 0 for an unknown
// supplier, else what GenerateOrder answered.
ORVEX_API int ExportOrderFile(SCENE* scene, const char* supplierId, const char* orderText, int year,
                              int week, const char* orderDir, const char* orderFile);
// One DXF file per worktop of the supplier (any supplier when the identifier is null or empty)
// named "<order file less its extension>-<id>-<number>.dxf"; the number written.
ORVEX_API int ExportWorktopsPathInDxf(SCENE* scene, const char* orderFile, const char* supplierId);
// One worktop's DXF file; 1 when written.
ORVEX_API int ExportWorktopPathDxf(SCENE* scene, int rank, const char* file);

} // namespace orvex
