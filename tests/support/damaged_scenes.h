// Kitchens laid through the engine's calls from a room template of the demo installation, saved,
// then damaged in the saved bytes the way fuzzing damaged such files: one plinth piece of no
// known kind; a wall record made a standard object with no unit factor and the door and window
// naming no catalogue; the plinths' and edge strips' paths shifted by a byte into thousands of
// arc points, one edge strip holding a wall's id and order. Header only, for the tests and the
// benchmarks alike (no test framework): each maker answers what went wrong in words.
#pragma once

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

enum class SceneDamage {
    PlinthOfNoKnownKind,   // four walls: one unit's plinth piece of kind 255, plan drawing -1
    WallDoorWindowDamaged, // four walls: the left wall kind 0 unit factor 0, door and window
                           // naming no catalogue
    PlinthsOfManyArcPoints // two walls: plinth and edge strip paths of huge arcs, an edge strip
                           // holding the first wall's id and order
};

struct DamagedScene {
    std::string error;      // empty when the damaged file was written
    int32_t damagedId = -1; // the damaged object the load keeps and names; -1 none
    bool Ok() const { return error.empty(); }
};

namespace damagedscenes {

// A unit dropped as the fuzzed kitchens' were: at its corner on a wall's face, turned.
struct Drop {
    const char* reference;
    int x, y;
    double angle;
};

// The four-wall room of 4000 x 3000 with units on its top, right and left walls.
constexpr Drop kFourWallKitchen[] = {
    {"MB1P060", -302, 1500, 180}, {"MB2P100", 698, 1500, 180}, {"MB1P060", 1298, 1500, 180},
    {"MB1P060", 1898, 1500, 180}, {"MB1P060", 2000, 320, 90},  {"MB1P060", -2000, 921, 270},
};
// The two-wall room (bottom and left walls) with a run along each.
constexpr Drop kTwoWallKitchen[] = {
    {"MB1P060", -2000, -1500, 0},
    {"MB1P060", -1400, -1500, 0},
    {"MB1P060", -2000, -320, 270},
    {"MB2P100", -2000, 680, 270},
};

// Where a saved list's items start in the file: after the scene record, the lists before it
// (a list holding nothing writes nothing).
inline size_t ListStart(const SCENE* s, int member) {
    size_t at = size_t(kSceneSize);
    for (int n = 0; n < member; ++n) {
        const LIST* l = s->UseMember(n);
        if (l->count > 0) at += size_t(l->count) * size_t(l->itemSize);
    }
    return at;
}

// The saved file's bytes and the scene they were written from.
class SavedBytes {
  public:
    SavedBytes(SCENE* s, std::string path) : scene_(s), path_(std::move(path)) {
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The bytes of the record of the object at `rank`, checked against the scene's.
    char* Record(int rank) {
        const size_t at = ListStart(scene_, kMemberObjects) + size_t(rank) * sizeof(OBJECT);
        if (at + sizeof(OBJECT) > bytes_.size() ||
            std::memcmp(bytes_.data() + at, scene_->UseObject(rank), sizeof(OBJECT)) != 0)
            return nullptr;
        return bytes_.data() + at;
    }

    // The bytes of the object's path (its extra data of key 0), checked against the scene's.
    char* Path(int rank, int32_t* points) {
        *points = 0;
        const POINT3D* path = scene_->UseObjectPath(rank, points);
        const auto* blobs =
            static_cast<const char*>(scene_->UseMember(kMemberExtraBlobs)->UseItems());
        if (!path || !blobs) return nullptr;
        const size_t at = ListStart(scene_, kMemberExtraBlobs) +
                          size_t(reinterpret_cast<const char*>(path) - blobs);
        const size_t size = size_t(*points) * sizeof(POINT3D);
        if (at + size > bytes_.size() || std::memcmp(bytes_.data() + at, path, size) != 0)
            return nullptr;
        return bytes_.data() + at;
    }

    bool Write() const {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes_.data(), std::streamsize(bytes_.size()));
        return bool(out);
    }

  private:
    SCENE* scene_;
    std::string path_;
    std::vector<char> bytes_;
};

template <typename T> void Put(char* record, size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof value);
}

// The last half of an object's constant bindings set to -1, as the fuzzed records have them.
inline void UnbindLastHalf(char* record) {
    constexpr size_t half = sizeof(OBJECT::bindings) / 2;
    std::memset(record + offsetof(OBJECT, bindings) + half, 0xFF, half);
}

inline bool IsReference(const OBJECT* o, const char* reference) {
    return std::strncmp(o->reference, reference, sizeof o->reference) == 0;
}

} // namespace damagedscenes

// Lays the kitchen of `damage` in the session's scene `scene` from the room templates of
// `roomsFolder` (the demo installation's, DEMO's catalogue there), saves it to `path`, and
// damages the saved file.
inline DamagedScene MakeDamagedScene(SCENE* scene, SceneDamage damage,
                                     const std::string& roomsFolder, const std::string& path) {
    using namespace damagedscenes;
    DamagedScene made;
    const bool twoWalls = damage == SceneDamage::PlinthsOfManyArcPoints;
    const std::string room = roomsFolder + (twoWalls ? "/0011.SCN" : "/1111.SCN");
    if (SF1000(0, room.c_str()) != 1) return {"the room template " + room + " was not opened"};
    if (CF0001(0, "DEMO.cat", "") != 1) return {"the DEMO catalogue was not opened"};
    const Drop* drops = twoWalls ? kTwoWallKitchen : kFourWallKitchen;
    const size_t n = twoWalls ? std::size(kTwoWallKitchen) : std::size(kFourWallKitchen);
    for (size_t k = 0; k < n; ++k)
        if (SE1012(0, "DEMO", drops[k].reference, 0, -1, -1, -1, drops[k].x, drops[k].y, 100, 0,
                   drops[k].angle, 0, 1, 0) < 0)
            return {std::string("the drop of ") + drops[k].reference + " was refused"};
    for (const char* linear : {"PT120", "PLI240", "CHANT240"})
        if (SE1013(0, "DEMO", linear, "0", 1) != 1)
            return {std::string("the laying of ") + linear + " was refused"};
    if (SF1001(0, path.c_str()) != 1) return {"the kitchen was not saved to " + path};

    SavedBytes file(scene, path);
    int firstWall = -1, lastWall = -1, lastStrip = -1;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o->kind == OBJTYPE_WALL) {
            if (firstWall < 0) firstWall = r;
            lastWall = r;
        }
    }
    if (firstWall < 0) return {"the room has no wall"};

    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        const int32_t id = o->id, parent = o->parent;
        char* record = file.Record(r);
        if (!record)
            return {"the saved record of object #" + std::to_string(id) + " was not found"};
        switch (damage) {
        case SceneDamage::PlinthOfNoKnownKind:
            // The plinth piece of the first unit.
            if (made.damagedId < 0 && IsReference(o, "PLI240") && parent >= 0) {
                Put<uint8_t>(record, offsetof(OBJECT, kind), 255);
                Put<int16_t>(record, offsetof(OBJECT, drawing2D), -1);
                made.damagedId = id;
            }
            break;
        case SceneDamage::WallDoorWindowDamaged:
            if (r == lastWall) {
                // A standard object of no unit factor, its drawings and family 0.
                Put<uint32_t>(record, offsetof(OBJECT, state), kObjSelected | kObjWorkMark);
                Put<double>(record, offsetof(OBJECT, mmPerUnit), 0.0);
                Put<uint8_t>(record, offsetof(OBJECT, kind), 0);
                Put<uint8_t>(record, offsetof(OBJECT, topic), 0);
                Put<int16_t>(record, offsetof(OBJECT, drawing2D), 0);
                Put<int16_t>(record, offsetof(OBJECT, drawing3D), 0);
                Put<int16_t>(record, offsetof(OBJECT, family), 0);
                UnbindLastHalf(record);
            } else if (o->kind == OBJTYPE_DOOR || o->kind == OBJTYPE_WINDOW) {
                // Catalogue and most of the reference overwritten: no catalogue by that name.
                std::memset(record + offsetof(OBJECT, catalog), 0xFF, 40);
                Put<uint32_t>(record, offsetof(OBJECT, state), kObjSelected | kObjWorkMark);
                if (o->kind == OBJTYPE_DOOR) {
                    Put<uint8_t>(record, offsetof(OBJECT, reference) + 24, 5);
                    UnbindLastHalf(record);
                    made.damagedId = id;
                }
            }
            break;
        case SceneDamage::PlinthsOfManyArcPoints:
            // The plinths and edge strips laid along the runs (not the units' own pieces): each
            // path's bytes one byte further on, so that every coordinate is 256 times as far
            // out and every point's carried flag byte becomes its property byte (arc control).
            if ((IsReference(o, "PLI240") || IsReference(o, "CHANT240")) && parent < 0) {
                int32_t points = 0;
                char* bytes = file.Path(r, &points);
                if (!bytes || points < 2)
                    return {"the saved path of object #" + std::to_string(id) + " was not found"};
                const size_t size = size_t(points) * sizeof(POINT3D);
                std::memmove(bytes + 1, bytes, size - 1);
                bytes[0] = 0;
                if (IsReference(o, "CHANT240")) lastStrip = r;
            }
            break;
        }
    }
    if (damage == SceneDamage::PlinthsOfManyArcPoints) {
        if (lastStrip < 0) return {"no edge strip was laid"};
        // The last edge strip holds the first wall's id and order, no number, and its host's
        // low half cleared.
        const OBJECT* wall = scene->UseObject(firstWall);
        char* record = file.Record(lastStrip);
        Put<int32_t>(record, offsetof(OBJECT, id), wall->id);
        Put<int32_t>(record, offsetof(OBJECT, order), wall->order);
        Put<int32_t>(record, offsetof(OBJECT, number), 0);
        Put<int16_t>(record, offsetof(OBJECT, host), 0);
    } else if (made.damagedId < 0) {
        return {"no object to damage was laid"};
    }
    if (!file.Write()) return {"the damaged kitchen was not written to " + path};
    return made;
}

} // namespace testsupport
