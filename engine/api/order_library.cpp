/*
 * Finds the library named in a supplier's record, learns which order functions it offers, calls
 * them, and writes worktop outlines as DXF drawings named after the order file. Calls pass through
 * SUPPLIER_HasOrderFunction, which probes a supplier on first use and keeps the result in its
 * availability bits; SUPPLIER_CallOrderFunction then lends the scene and supplier to the library
 * for the length of one call. orvex::GenerateOrder fills the call block for one supplier, and
 * orvex::ExportOrderFile adds the drawings for suppliers flagged for them.
 */
#include "engine/api/order_library.h"

#include "engine/model/scene/callparams.h"
#include "engine/api/outside_library.h"
#include "engine/model/tables/suplist.h"
#include "engine/base/dll.h"
#include "engine/draw/dxf.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/process.h"
#include "platform/kernel/profile.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The position of a name is its function index, and through Bit its availability bit, so the order
// must stay in step with the kOrder indices that callers pass.
constexpr const char* kNames[kOrderFunctionCount] = {
    "GenerateOrder", "ProcessOrder", "CheckOrder", "ViewOrders", "ServerConnection", "GetFileName",
};

// Function 0 gives 0x02 and function 5 gives 0x40; bit 0 is never used for a function.
uint16_t Bit(int index) {
    return uint16_t(1u << (index + 1));
}

// The order file viewer: a program started with the order file as its one argument, never
// through a shell, and found the platform's way (the program's folder, then only the absolute
// folders of PATH: never the current folder). A viewer that cannot be started is no error:
// the order is made.
void StartViewer(const char* orderFile) {
    char viewer[260] = "notepad";
    if (const char* ini = INIFILE_Get(); ini && *ini)
        GetPrivateProfileStringA("Veltura", "OrderViewer", "notepad", viewer, sizeof viewer, ini);
    // An empty OrderViewer entry starts no viewer. A quote in either name would end the quoting of
    // the command line early and split the arguments differently.
    if (!viewer[0] || std::strchr(viewer, '"')) return;
    // The file in its full engine form: the launcher hands such an argument over as a host path.
    std::string file = platform::EnginePath(platform::HostPath(orderFile));
    if (file.empty()) file = orderFile;
    if (file.find('"') != std::string::npos) return;
    std::string commandLine = "\"" + std::string(viewer) + "\" \"" + file + "\"";
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(viewer, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        nullptr, &started))
        return;
    // Not waited for: the user closes the viewer when he likes; the platform reaps it.
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

} // namespace

const char* ORDER_FunctionName(int index) {
    return index >= 0 && index < kOrderFunctionCount ? kNames[index] : nullptr;
}

// The path is emptied first, so each 0 answer leaves an empty text in a usable buffer. A
// computerFile without a dot does not count as a library name. A null path only asks whether there
// is a library.
int SUPPLIER_GetOrderLibraryPath(const SUPPLIER* supplier, char* path, int size) {
    if (path && size > 0) path[0] = 0;
    if (!supplier) return 0;
    const std::string name =
        orvex::FieldText(supplier->computerFile, sizeof supplier->computerFile);
    if (name.find('.') == std::string::npos) return 0;
    const std::string full = OUTSIDELIB_EnginePath(name.c_str());
    if (full.empty()) return 0;
    if (path && size > 0) {
        // A length equal to size is refused as well, since the NUL needs a byte: 259 characters
        // fit in 260.
        if (full.size() >= size_t(size)) return 0;
        std::memcpy(path, full.c_str(), full.size() + 1);
    }
    return 1;
}

// The handle is not released here; the caller has to free it.
HINSTANCE SUPPLIER_LoadOrderLibrary(const SUPPLIER* supplier) {
    char path[MAX_PATH];
    if (!SUPPLIER_GetOrderLibraryPath(supplier, path, sizeof path)) return 0;
    return LIBRARY_Load(path);
}

void SUPPLIER_ProbeOrderFunctions(SUPPLIER* supplier) {
    if (!supplier) return;
    // Set before anything can fail, so a supplier without a loadable library is marked as probed
    // too and is not tried again on every question.
    supplier->availability = kOrderProbed;
    char path[MAX_PATH];
    if (!SUPPLIER_GetOrderLibraryPath(supplier, path, sizeof path)) return;
    HINSTANCE library = LIBRARY_Load(path);
    if (!library) return;
    if (DLL_IsActiveXServer(library)) {
        if (IDispatch* object = DLL_CreateObject(path, "Order")) {
            for (int i = 0; i < kOrderFunctionCount; ++i)
                if (DLL_ObjectHasMethod(object, kNames[i])) supplier->availability |= Bit(i);
            // The object's code lives in the library, so it must be released before FreeLibrary
            // below.
            object->Release();
        }
    } else {
        for (int i = 0; i < kOrderFunctionCount; ++i)
            if (GetProcAddress(library, kNames[i])) supplier->availability |= Bit(i);
    }
    FreeLibrary(library);
}

int SUPPLIER_HasOrderFunction(SUPPLIER* supplier, int index) {
    if (!supplier || index < 0 || index >= kOrderFunctionCount) return 0;
    // Zero means not probed yet. Once probed, the bits are reused, so a changed computerFile shows
    // only after availability is set back to 0.
    if (supplier->availability == 0) SUPPLIER_ProbeOrderFunctions(supplier);
    return (supplier->availability & Bit(index)) ? 1 : 0;
}

int SUPPLIER_CallOrderFunction(SUPPLIER* supplier, int index, CALLPARAMS* block, SCENE* scene,
                               const char* orderDir, const char* configIni) {
    if (!block || !SUPPLIER_HasOrderFunction(supplier, index)) return 0;
    char path[MAX_PATH];
    if (!SUPPLIER_GetOrderLibraryPath(supplier, path, sizeof path)) return 0;
    const uint32_t formerOptions = scene ? scene->options1 : 0;
    // The flag is off only during the call. The whole former value is put back afterwards, so
    // other changes made to options1 meanwhile are lost too.
    if (scene) scene->options1 &= ~kSceneOrderCallCleared;
    int answer = 0;
    {
        // Declared before the scope so that it outlives it; the inner braces end both before the
        // options are restored.
        CALLBLOCKLOAN loan;
        loan.scene = scene;
        loan.supplier = supplier;
        loan.orderDir = orderDir;
        loan.configIni = configIni;
        // The library receives the block's handle, which names nothing once the call returns.
        CALLBLOCKSCOPE scope(block, loan);
        int called = 0;
        answer = DLL_CallFunction(path, "Order", kNames[index], PLUGIN_ARG(scope.Handle()), &called);
        if (!called) answer = 0;
    }
    if (scene) scene->options1 = formerOptions;
    return answer;
}

int SUPLIST_GetListForDllFunction(SUPLIST* list, int index, LIST* identifiers) {
    if (!list) return 0;
    if (identifiers) {
        identifiers->Destroy();
        identifiers->Create(8, 32);
    }
    const int n = list->GetSupplierNb();
    for (int i = 0; i < n; ++i) {
        SUPPLIER* s = list->UseSupplier(i);
        // The identifiers are tested last, so a call without a list to fill still probes the
        // suppliers.
        if (!s || !SUPPLIER_HasOrderFunction(s, index) || !identifiers) continue;
        char id[32] = {};
        std::memcpy(id, s->identifier, sizeof id);
        id[31] = 0;
        identifiers->AddItem(id);
    }
    return n;
}

int SUPLIST_ExecDllFunction(SUPLIST* list, int n, int index, CALLPARAMS* block) {
    if (!list || n < 0) return 0;
    int seen = 0;
    for (int i = 0; i < list->GetSupplierNb(); ++i) {
        SUPPLIER* s = list->UseSupplier(i);
        if (!s || !SUPPLIER_HasOrderFunction(s, index)) continue;
        // n counts only suppliers that have the function. If suppliers 1 and 3 have it, n = 1
        // passes over supplier 1 and calls supplier 3.
        if (seen++ < n) continue;
        // The library works on a copy, so the caller's block stays as it was and can serve for the
        // next n.
        CALLPARAMS work = block ? *block : CALLPARAMS();
        SUPPLIER_CallOrderFunction(s, index, &work, nullptr, nullptr, nullptr);
        return 1;
    }
    return 0;
}

int orvex::GenerateOrder(SCENE* scene, const char* supplierId, const char* orderText,
                         int32_t /*reserved*/, const char* orderDir, const char* orderFile,
                         int year, int week, HWND window, CALLPARAMS* blockOut) {
    SUPLIST* list = scene ? scene->UseSuplist() : nullptr;
    if (!list || !supplierId) return 0;
    const int n = list->FindSupplierFromId(supplierId);
    SUPPLIER* supplier = n >= 0 ? list->UseSupplier(n) : nullptr;
    if (!supplier) return 0;
    CALLPARAMS block;
    block.orderYear = int16_t(year);
    block.orderWeek = int16_t(week);
    block.window = int32_t(window);
    if (orderFile) std::snprintf(block.orderFile, sizeof block.orderFile, "%s", orderFile);
    if (orderText) std::snprintf(block.orderText, sizeof block.orderText, "%s", orderText);
    const int answer = SUPPLIER_CallOrderFunction(supplier, kOrderGenerate, &block, scene,
                                                  orderDir, scene->UseIniPath());
    // The caller's block is written only after a nonzero answer; otherwise it keeps its former
    // content.
    if (answer && blockOut) std::memcpy(static_cast<void*>(blockOut), &block, sizeof block);
    if ((GetKeyState(VK_CONTROL) & 0x8000) && orderFile && *orderFile) StartViewer(orderFile);
    return answer;
}

int orvex::ExportOrderFile(SCENE* scene, const char* supplierId, const char* orderText, int year,
                           int week, const char* orderDir, const char* orderFile) {
    SUPLIST* list = scene ? scene->UseSuplist() : nullptr;
    if (!list || !supplierId) return 0;
    const int n = list->FindSupplierFromId(supplierId);
    if (n < 0) return 0;
    const int answer = orvex::GenerateOrder(scene, supplierId, orderText, 0, orderDir, orderFile,
                                            year, week, GetActiveWindow(), nullptr);
    const SUPPLIER* supplier = list->UseSupplier(n);
    if (supplier && (supplier->flags & kSupplierWorktopDxf) && orderFile)
        orvex::ExportWorktopsPathInDxf(scene, orderFile, supplierId);
    return answer;
}

int orvex::ExportWorktopsPathInDxf(SCENE* scene, const char* orderFile, const char* supplierId) {
    if (!scene || !orderFile || !*orderFile) return 0;
    std::string base = orderFile;
    const size_t dot = base.rfind('.');
    const size_t sep = base.find_last_of("\\/");
    // The dot counts only behind the last separator: "a.b\order.txt" becomes "a.b\order", while
    // "a.b\order" stays whole.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) base.resize(dot);
    SUPLIST* list = scene->UseSuplist();
    int written = 0;
    for (int rank = 0; rank < scene->GetObjectNb(); ++rank) {
        const OBJECT* o = scene->UseObject(rank);
        if (!o) continue;
        if ((o->state & 0x41A4000u) || (o->flags2 & 0x400u) || (o->flags2 & 0xFFu) >= 64) continue;
        if (supplierId && *supplierId) {
            const std::string catalog = orvex::FieldText(o->catalog, sizeof o->catalog);
            // With a supplier given, a scene without a supplier list lets no object through.
            if (!list || !list->IsCatalogInSupplier(supplierId, catalog.c_str())) continue;
        }
        if (o->kind != 4 && o->kind != 5) continue;
        char name[MAX_PATH + 64];
        std::snprintf(name, sizeof name, "%s-%d-%d.dxf", base.c_str(), int(o->id), int(o->number));
        // The first failed drawing ends the export; the answer counts those written before it.
        if (!orvex::ExportWorktopPathDxf(scene, rank, name)) break;
        ++written;
    }
    return written;
}

int orvex::ExportWorktopPathDxf(SCENE* scene, int rank, const char* file) {
    if (!scene || !file || !*file) return 0;
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    LIST text{};
    text.Create(1024, 1);
    struct Group {
        int code;
        const char* value;
    };
    static const Group kHead[] = {
        {0, "SECTION"}, {2, "HEADER"},     {0, "ENDSEC"},  {0, "SECTION"},    {2, "TABLES"},
        {0, "TABLE"},   {2, "LAYER"},      {70, "255"},    {0, "LAYER"},      {2, "0"},
        {6, "CONTINUOUS"}, {62, "15"},     {70, "64"},     {0, "LAYER"},      {2, "PIECE"},
        {6, "CONTINUOUS"}, {62, "174"},    {70, "64"},     {0, "ENDTAB"},     {0, "ENDSEC"},
        {0, "SECTION"}, {2, "ENTITIES"},
    };
    int ok = 1;
    // After the first failure ok stays 0, and the remaining groups are skipped.
    for (const Group& g : kHead)
        ok = ok && DXF_AddGroup(&text, g.code, g.value);
    double az = 0;
    scene->GetObjectBuildGeometry(rank, nullptr, nullptr, nullptr, &az, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
    // Kind 4 is turned back by a quarter turn; otherwise sub-kind 2 is turned back by an eighth.
    if (o->kind == 4)
        az -= M_PI / 2;
    else if (o->subKind == 2)
        az -= M_PI / 4;
    int32_t count = 0;
    const POINT3D* points = scene->UseObjectPath(rank, &count);
    // An object without path points is no failure: its file is written with an empty ENTITIES
    // section.
    if (ok && points && count > 0) ok = DXF_AddPathOutline(&text, points, count, az, "0", 0);
    ok = ok && DXF_AddGroup(&text, 0, "ENDSEC") && DXF_AddGroup(&text, 0, "EOF");
    int result = 0;
    if (ok) {
        // The text without the zero that ends it in memory.
        const char* bytes = static_cast<const char*>(text.UseItems());
        if (bytes) text.count = int(strnlen(bytes, size_t(text.count)));
        result = text.SaveData(file);
    }
    // No return stands between Create and this line, so the buffer is released on failure as well.
    text.Destroy();
    return result ? 1 : 0;
}
