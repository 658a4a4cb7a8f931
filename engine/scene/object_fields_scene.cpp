// Object information by number with the scene's effects: fields that need the scene to be
// read, and writes that move, resize, reprice, select or rebuild the object.
#include "engine/scene/object.h"
#include "engine/scene/object_fields.h"
#include "engine/scene/scene.h"

#include <cstdio>

int SCENE::GetObjectField(long rank, unsigned id, char* text, int capacity) {
    if (text && capacity > 0) text[0] = 0;
    const OBJECT* o = UseObject(int(rank));
    if (!o || !text || capacity <= 0) return 0;
    char buffer[128];
    o->GetField(int(id), buffer, int(sizeof buffer));
    snprintf(text, size_t(capacity), "%s", buffer);
    return text[0] ? 1 : 0;
}

int SCENE::SetObjectField(long rank, unsigned id, const char* text) {
    OBJECT* o = UseObject(int(rank));
    if (!o || !text) return 0;
    return o->SetField(id, text);
}
