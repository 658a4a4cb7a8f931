// The type library "Orvantis" (version 14.2, locale 0x409): the four dual interfaces and their
// coclasses made from the class rows, the two earlier identities of _Scene, and the 21
// enumerations of the automation interface.
#pragma once

#include "platform/com/typeinfo.h"

namespace orvantis {

constexpr GUID kLibId = {
    0x1B53475D, 0xC669, 0x497C, {0xA4, 0xED, 0x1A, 0x46, 0xCC, 0x46, 0x37, 0xB1}};

const platform::com::TypeLibDescription& TypeLibrary();

// The type information of a class's interface, for its objects (one reference held by the
// library's own copy of the type library, which lives while the library is loaded).
ITypeInfo* InterfaceTypeInfo(const GUID& iid);

} // namespace orvantis
