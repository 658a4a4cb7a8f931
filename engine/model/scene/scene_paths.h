// Scene paths: the records of the path store of a scene and the outline types of linear
// articles read from the engine INI file.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/point3d.h"

#include <cstdint>
#include <vector>

struct SCENE;

#pragma pack(push, 1)

// One record per path of the store (member list 29).
struct OUTLINE {
    int16_t flags; // outline type bits (1, 2, 4, 8) plus 0x10 for a built path; 0 when drawn
    uint8_t code;  // outline code the path was built for; 255 = none
};

// The points of all paths: one cluster per path (member lists 30 and 31 back to back).
struct VLSPOINT3D : VLIST {};

// One linear-article outline type of the INI file.
struct OUTLINETYPE {
    char name[32];
    int32_t index; // 0-based; -1 when the key is missing
    int16_t flags; // 1 leading "-", 2 "0" in second place, 8 "P"/"p" in third place, else 4
    int32_t minimum;
    int32_t maximum;
    int32_t firstSlot; // sum of the counts of the types loaded before it
    int32_t count;

    // Reads key "Outline<n>" (n from 1) of section [Veltura]: 1, or 0 when the key is missing
    // or malformed (the record then stays zeroed with index -1).
    int LoadFromIniFile(const char* iniFile, int n);
    // Types 1 to count into consecutive records; returns the number found.
    static int Tab_LoadFromIniFile(OUTLINETYPE* table, int count, const char* iniFile);
};

#pragma pack(pop)

// The scene's paths kept aside while an operation lays objects along paths of its own
// (SCENE::SavePathes), put back with SCENE::RestorePathes; the copies are freed with it.
struct SCENEPATHSNAPSHOT {
    TLIST<OUTLINE> records;
    VLSPOINT3D points;
    SCENEPATHSNAPSHOT() {
        records.Create(8);
        points.Create(8, sizeof(POINT3D), 16);
    }
    ~SCENEPATHSNAPSHOT() {
        records.Destroy();
        points.Destroy();
    }
    SCENEPATHSNAPSHOT(const SCENEPATHSNAPSHOT&) = delete;
    SCENEPATHSNAPSHOT& operator=(const SCENEPATHSNAPSHOT&) = delete;
};

// Whether paths lie inside others (SCENE::IsPathInAnother, the same answers), for an operation
// that asks it of many paths while the paths stay as they are: each path's plan bounds are read
// once, a path is tested only against the paths whose bounds can hold it, and each answer is
// kept. Comparing every path with every other made laying the linear articles of a large
// kitchen cost the square of its runs.
class PathsInOthers {
  public:
    explicit PathsInOthers(const SCENE* scene);
    // 1 when the path lies inside another path, as SCENE::IsPathInAnother.
    int IsInAnother(int32_t path);
    // The paths bounded (the scene's count when made).
    size_t Count() const { return bounds_.size(); }

    // The plan bounds of a path's points; `exact` is false when the points lie so far out that
    // the test's rounding could not be bounded, and the path is then always tested.
    struct Bounds {
        int64_t xmin = 0, ymin = 0, xmax = -1, ymax = -1;
        bool exact = false;
    };
    static Bounds BoundsOf(const POINT3D* p, int n);
    // False only when no point within `inner` can be found inside the path of `outer` by
    // SCENE::IsPathInPath: a point it finds inside lies within a few units of that path.
    static bool MayLieInside(const Bounds& inner, const Bounds& outer);

  private:
    const SCENE* scene_;
    std::vector<Bounds> bounds_;
    std::vector<int8_t> answers_;
};

static_assert(sizeof(OUTLINE) == 3);
static_assert(sizeof(VLSPOINT3D) == 40);

constexpr uint8_t kPathPointSelected = 1;
constexpr uint8_t kPathPointArc = 2;
constexpr uint8_t kPathPointExpanded = 4;
constexpr uint8_t kPathPointTangent = 8;
