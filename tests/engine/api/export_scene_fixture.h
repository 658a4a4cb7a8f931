// A session of the engine whose scene holds a small demo kitchen, placed by the engine's own
// placing calls from the demo catalogue: two walls at a right angle (the back wall along x to
// the origin, the side wall up y from it, both facing the room), two base units with their
// constituents in front of the back wall (the first left-handed), a wall unit above the first
// and a worktop beside them. The scene exports are called on it as
// plain functions; the session and everything it changed are given back after each test.
#pragma once

#include "tests/engine/model/scene/demo_spool.h"

#include <cstdint>

struct IDATA;
struct OBJECT;
struct SCENE;

class ExportScene : public DemoSpool {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The session's scene and one of its objects by id (null when no object has that id).
    SCENE* Scene() const;
    OBJECT* Object(int32_t id) const;
    int Rank(int32_t id) const;

    // An article of the demo catalogue put into the scene with the engine's placing call:
    // handing 1 left, 2 right, 0 none (set on the record: the demo has no handed articles); (x, y)
    // its position, altitude -1 for the catalogue's. The id of the top object put, or -1.
    int32_t PutArticle(const char* reference, int handing, int32_t x, int32_t y,
                       int32_t altitude = -1);
    // A wall drawn from (x0, y0) to (x1, y1), 100 thick and 2,500 high; its id, or -1.
    int32_t PutWall(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

    int32_t session = 0;
    IDATA* data = nullptr;
    // Ids of the fixture's objects.
    int32_t backWall = -1, sideWall = -1, baseLeft = -1, baseRight = -1, wallUnit = -1,
            worktop = -1;

  private:
    char formerSeparator_ = '.';
};
