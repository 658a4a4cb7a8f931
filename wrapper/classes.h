// The four classes: their identities (ProgID, class GUID, interface GUID and aliases, first
// DISPID), their rows, and the objects made of them.
#pragma once

#include "platform/com/dispatch.h"
#include "wrapper/class_tables.h"

#include <span>
#include <vector>

namespace orvantis {

struct ClassDef {
    const char* name; // the coclass; its interface is "_" + name
    const char* progId;
    GUID clsid;
    IID iid;
    std::vector<IID> aliases; // earlier interface identities, answered as the interface
    std::vector<const char*> aliasNames;
    std::span<const MethodRow> rows;
    DISPID firstId;
};

// In the type library's order: Catalog, Scene, Appli, Dico.
const std::vector<ClassDef>& Classes();
const ClassDef* FindClass(const char* name);

// A new object of the class, with one reference.
IUnknown* MakeObject(const ClassDef& def);

} // namespace orvantis
