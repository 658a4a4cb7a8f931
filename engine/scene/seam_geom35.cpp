/*
 * Turns an object's model and block choices into finish-code text and back, and finds its element
 * again by reference, all through the catalogue the object names. Each call first looks that
 * catalogue up with Use and gives its own failure answer when there is none. The choices travel in
 * two lists of 16-bit values whose positions match the slots of the object's two choice arrays.
 * The object's own fields are changed only after the catalogue call has succeeded.
 */
#include "engine/scene/seam_geom35.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/scene/object.h"

#include <cstring>

namespace {

const CATALOG* Use(const OBJECT* o, HFILE* file) {
    char name[kObjectCatalogNameSize + 1];
    // On this exit the file handle is not written, so callers set it to 0 beforehand.
    if (!OBJECT_ReadCatalogName(o->catalog, name)) return nullptr;
    int handle = 0;
    const CATALOG* c = LCIUC1(name, &handle);
    *file = HFILE(handle);
    return c;
}

} // namespace

int OBJECT_GetFinishesAsText(OBJECT* o, char* out) {
    if (!o || !out) return 0;
    out[0] = 0;
    HFILE file = 0;
    const CATALOG* c = Use(o, &file);
    if (!c) return 0;
    LSSHORT m, b;
    m.Create(4, sizeof(int16_t));
    b.Create(4, sizeof(int16_t));
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        m.AddItem(&o->modelChoices[i]);
        b.AddItem(&o->blockChoices[i]);
    }
    const int ok = CATALOG::WriteFinishCodes(c, out, o->model, &m, &b, file);
    m.Destroy();
    b.Destroy();
    return ok ? 1 : 0;
}

int OBJECT_SetFinishesFromText(OBJECT* o, const char* text) {
    if (!o || !text) return 0;
    HFILE file = 0;
    const CATALOG* c = Use(o, &file);
    if (!c) return 0;
    LSSHORT m, b;
    m.Create(4, sizeof(int16_t));
    b.Create(4, sizeof(int16_t));
    int16_t model = -1;
    const int ok = c->ReadFinishesFromCodes(text, &model, &m, &b, 0, o->block, file);
    if (ok) {
        o->model = model;
        for (int i = 0; i < kObjectChoiceCount; ++i) {
            // Slots beyond the end of the returned list become -1, so no earlier choice survives:
            // a list of 3 resets slot 3 onwards.
            int16_t v = -1;
            if (i < m.count) m.GetItem(&v, i, 0);
            o->modelChoices[i] = v;
            v = -1;
            if (i < b.count) b.GetItem(&v, i, 0);
            o->blockChoices[i] = v;
        }
    }
    m.Destroy();
    b.Destroy();
    return ok ? 1 : 0;
}

int OBJECT_ResyncElementRanks(OBJECT* o) {
    if (!o) return 1;
    HFILE file = 0;
    const CATALOG* c = Use(o, &file);
    if (!c) return 1;
    // One byte longer than the field, so the text is terminated even when the reference fills its
    // whole width.
    char ref[sizeof o->reference + 1];
    std::memcpy(ref, o->reference, sizeof o->reference);
    ref[sizeof o->reference] = 0;
    int32_t cat = o->category, block = o->block, element = o->element, index = 0;
    BLOCK b;
    ELEMENT e;
    // The catalogue works on 32-bit copies of the ranks; with answer 2 the object keeps its old
    // ones.
    if (!c->ResyncElementRanks(ref, o->eltFlags, &cat, &block, &element, &index, &b, &e)) return 2;
    o->category = int16_t(cat);
    o->block = block;
    o->element = element;
    // Comes after the ranks are stored and uses the block record just filled by the resync.
    o->RefreshBlockAttributes(&b);
    return 0;
}

int OBJECT_ResyncOnTheBestElement(OBJECT* o) {
    // The element is kept: choosing among the block's elements is the element search's job.
    if (!o) return -1;
    HFILE file = 0;
    return Use(o, &file) ? 0 : -1;
}
