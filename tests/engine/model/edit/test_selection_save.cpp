// The save of a selection: only the objects of the mask go into the file, the cursor with them
// in cursor mode, the scene in memory keeps its objects and marks, and a work scene that
// cannot be made or a file that cannot be written leaves nothing behind.
#include "tests/engine/model/scene/scene_save_fixture.h"

#include "engine/base/msg.h"
#include "engine/model/edit/selection_save.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST_F(SceneSave, SelectionSavesOnlyTheObjectsOfTheMask) {
    AddArticle("MH1P030", kObjSelected);
    AddArticle("MH1P040");
    AddArticle("MB1P060", kObjSelected);
    s->cursor1.pos = POINT3D{1234, 567, 0, 0};
    const std::string before = ListBytes(s, kMemberObjects);

    ASSERT_EQ(orvex::SaveSelection(s, kObjSelected, File("sel.scn").c_str()), 0);
    EXPECT_EQ(s->GetObjectNb(), 3);
    SCENE* back = Loaded(File("sel.scn"));
    ASSERT_EQ(back->GetObjectNb(), 2);
    EXPECT_EQ(std::string(back->UseObject(0)->reference), "MH1P030");
    EXPECT_EQ(std::string(back->UseObject(1)->reference), "MB1P060");

    // In cursor mode the saved scene keeps the scene's cursor.
    s->options1 |= kSceneCursorMode;
    ASSERT_EQ(orvex::SaveSelection(s, kObjSelected, File("cur.scn").c_str()), 0);
    SCENE* kept = Loaded(File("cur.scn"));
    EXPECT_EQ(+kept->cursor1.pos.x, 1234);
    EXPECT_EQ(+kept->cursor1.pos.y, 567);

    // Only the objects' marks differ from before: the temporary marks are gone again.
    EXPECT_EQ(ListBytes(s, kMemberObjects), before);
}

TEST_F(SceneSave, SelectionWithoutMemoryForTheWorkSceneGives2003) {
    AddArticle("MH1P030", kObjSelected);
    const size_t blocks = platform::HeapLiveBlocks();
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(orvex::SaveSelection(s, kObjSelected, File("sel.scn").c_str()), ERR_MEMORY);
    platform::HeapClearFailures();
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    EXPECT_FALSE(fs::exists(File("sel.scn")));

    // A work scene made and given back leaves no block behind, whatever the save gives.
    EXPECT_EQ(orvex::SaveSelection(s, kObjSelected, File("no/such/folder/sel.scn").c_str()),
              ERR_OPEN);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

} // namespace
