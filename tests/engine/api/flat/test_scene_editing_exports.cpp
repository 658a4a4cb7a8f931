// The editing and selection exports through liborvex.so, on a session whose catalogues folder
// holds a copy of the demo catalogue: placing with its undo and redo, the selection lists,
// and the failure answers. The scene itself is looked at by the in-process tests.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/scene_editing.h"
#include "platform/kernel/paths.h"

#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Runs each test on a session of its own, started from an INI file whose catalogues folder holds a
// copy of DEMO.CAT. Placings, undo state and selection belong to that session, so a test starts
// with an empty scene and nothing to undo.
class SceneEditingExports : public flattest::FlatTest {
  protected:
    void SetUp() override {
        fs::create_directories(Engine("editcats"));
        fs::copy_file(std::string(ORVEX_DEMO_DATA) + "/DEMO.CAT", Engine("editcats/DEMO.CAT"),
                      fs::copy_options::overwrite_existing);
        WriteFile(Engine("edit.ini"),
                  "[Catalogs]\r\nDir=" + platform::EnginePath(Engine("editcats")) + "\r\n");
        id_ = Start("edit.ini");
        ASSERT_NE(id_, 0);
    }
    void TearDown() override {
        // The base teardown comes before the catalogue and the INI file the session was started on
        // are removed.
        FlatTest::TearDown();
        fs::remove_all(Engine("editcats"));
        fs::remove(Engine("edit.ini"));
    }
    // Places the same article with only its position varying. The answer is the new object's id, 0
    // or more, or -1 when the placing is refused.
    int32_t Oven(int32_t x, int32_t y) {
        return SE1012(id_, "DEMO", "FOUR", 0, -1, -1, -1, x, y, 0, -1, 0.0, 0, 0, 0);
    }
    std::pair<int, int> UndoRedo() const { return {SE1001(id_), SE1002(id_)}; }
    std::string Selection() const {
        // The filler text makes an export that answers 1 without writing anything fail the
        // comparison, where an empty buffer could pass for an empty selection.
        char out[64] = "unchanged";
        EXPECT_EQ(SSL002(id_, out, sizeof out), 1);
        return out;
    }
    int32_t id_ = 0;
};

TEST_F(SceneEditingExports, APlacingIsSelectedUndoneAndRedone) {
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 0));
    const int32_t first = Oven(1000, 1000);
    ASSERT_GE(first, 0);
    const int32_t second = Oven(3000, 1000);
    EXPECT_GT(second, first);
    EXPECT_EQ(SSL000(id_), 1);
    EXPECT_EQ(SSL001(id_, 0), second);
    // Two placings were made, yet one undo brings this to (0, 1): the first number tells whether a
    // step back exists, not how many placings there were.
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 1));
    EXPECT_EQ(SE1015(id_), 1);
    EXPECT_EQ(Selection(), std::to_string(first)) << "the undone placing is gone";
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 1)) << "selecting all records nothing";
    // The same export that undid the placing redoes it when called again, and the second oven
    // returns with its old id.
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_EQ(SE1015(id_), 1);
    EXPECT_EQ(Selection(), std::to_string(first) + "," + std::to_string(second));
}

TEST_F(SceneEditingExports, TheSelectionListIsSetAndReadInTheOrderOfTheIds) {
    int32_t last = -1;
    // Places ovens until id 7 exists, whatever the first id is. A refused placing gives -1 and the
    // loop goes on, but after ten tries it ends and the assertion below reports it.
    for (int i = 0; i < 10 && last < 7; ++i) last = Oven(1000 * i, 1000);
    ASSERT_GE(last, 7);
    EXPECT_EQ(SSL003(id_, "7,3"), 1);
    EXPECT_EQ(Selection(), "3,7");
    EXPECT_EQ(SSL001(id_, 0), 3);
    // Two objects are selected, at positions 0 and 1, so position 2 is the first one past the end.
    EXPECT_EQ(SSL001(id_, 2), -1);
    // Turning nothing answers 0 and leaves the user's undo.
    EXPECT_EQ(SSL003(id_, ""), 1);
    const auto before = UndoRedo();
    EXPECT_EQ(SSL006(id_, 90.0, 0.0, 0.0), 0);
    EXPECT_EQ(UndoRedo(), before);
}

TEST_F(SceneEditingExports, BadArgumentsAndDeadSessionsAreRefused) {
    EXPECT_EQ(SE1012(id_, "DEMO", "NOSUCHREF", 0, -1, -1, -1, 0, 0, 0, -1, 0.0, 0, 0, 0), -1);
    EXPECT_EQ(SE1012(id_, nullptr, nullptr, 0, -1, -1, -1, 0, 0, 0, -1, 0.0, 0, 0, 0), -1);
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 0));
    EXPECT_EQ(SSL002(id_, nullptr, 64), 0);
    EXPECT_EQ(SSL003(id_, nullptr), 0);
    EXPECT_EQ(SSL001(id_, -1), -1);
    EXPECT_EQ(SE1013(id_, "DEMO", "NOSUCHREF", "", 1), 0);
    // Adding 0x10000 leaves the low 16 bits as they were: session 1 becomes 65537. A lookup that
    // used only the low half would wrongly reach the live session.
    const int32_t dead = id_ + 0x10000;
    EXPECT_EQ(SE1012(dead, "DEMO", "FOUR", 0, -1, -1, -1, 0, 0, 0, -1, 0.0, 0, 0, 0), -1);
    EXPECT_EQ(SE1017(dead, 100, 100, 0, 0, 10, 10, 0), -1);
    EXPECT_EQ(SE1000(dead), 0);
    EXPECT_EQ(SSL001(dead, 0), -1);
    EXPECT_EQ(SSL005(dead, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0), 0);
}

} // namespace
