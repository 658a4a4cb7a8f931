#include "engine/catalog/catalog_list.h"

namespace {
LSCATINFO g_list;
}

int CATINFO::IsActive() const {
    return (flags77 & 0x01) && !(flags77 & 0x04) && !(flags63 & 0x04) && !(flags106 & 0x80);
}

LSCATINFO* CATINFO_UseGlobalList() {
    return &g_list;
}

void CATINFO_Startup() {
    g_list.Create(9, int(sizeof(CATINFO)));
}

void CATINFO_Shutdown() {
    g_list.Destroy();
}
