// A space point in three dialog items (x, y, z in the items id, id + 1, id + 2).
#include "engine/base/dlghelp.h"
#include "engine/geometry/pointtable3d.h"
#include "platform/user/dialog.h"

#include <cstdint>

int PT310(POINT3D* p, HWND dialog, int firstId) {
    int32_t v[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        if (!DLG_GetItemInt(dialog, firstId + k, &v[k], 1, INT32_MIN, INT32_MAX)) return 0;
    if (p) {
        p->x = v[0];
        p->y = v[1];
        p->z = v[2];
    }
    return 1;
}

void PT311(const POINT3D* p, HWND dialog, int firstId) {
    if (!p) return;
    const int32_t v[3] = {p->x, p->y, p->z};
    for (int k = 0; k < 3; ++k) {
        // Left alone when it already shows the value, so the user's caret stays put.
        BOOL ok = FALSE;
        UINT shown = GetDlgItemInt(dialog, firstId + k, &ok, FALSE);
        if (v[k] == 0 || !ok || shown != UINT(v[k]))
            SetDlgItemInt(dialog, firstId + k, UINT(v[k]), TRUE);
    }
}
