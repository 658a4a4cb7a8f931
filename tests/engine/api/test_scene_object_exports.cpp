// The scene object exports on a session's demo kitchen: information fields and keywords, keyed
// texts, relations, walls, selection, finishes and images, with the failures of objects, ids
// and buffers that name nothing, and the undo step taken only ahead of a real edit.
#include "tests/engine/api/export_scene_fixture.h"

#include "engine/api/exports/scene_objects.h"
#include "engine/api/session.h"
#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Drives the numbered exports as a caller would, with a session and object ids, then looks behind
// them through Scene() to see what the call did to the scene. Info and Text prefill their buffers
// so that a text the export did not write shows up, and Objects takes a byte snapshot that tests
// compare before and after calls meant to change nothing. Several tests set links or flags
// straight on the records to build a case, so their steps depend on order and later checks rest on
// earlier edits. The last test frees the scene to see what each export answers without one.
class SceneObjectExports : public ExportScene {
  protected:
    // Returns the text of one information field and, when asked, the export's answer through
    // result. Failed reads go through here too, so the terminator is required even when the answer
    // is 0.
    std::string Info(int32_t id, int info, int* result = nullptr) {
        char out[1024];
        std::memset(out, 0x5A, sizeof out);
        const int r = SO1002(session, id, info, out, int(sizeof out));
        if (result) *result = r;
        // The fill holds no zero byte, so a zero found here was written by the export.
        EXPECT_NE(std::memchr(out, 0, sizeof out), nullptr);
        return out;
    }
    // The buffer starts as "junk", so an empty text returned from here means the export emptied it
    // and did not merely leave it alone.
    std::string Text(int32_t id, int kind, const char* key, int* result = nullptr) {
        char out[256] = "junk";
        const int r = SO1009(session, id, kind, key, out, int(sizeof out));
        if (result) *result = r;
        return out;
    }
    // The bytes of every object record, to tell that nothing changed.
    std::string Objects() const {
        // The copy covers the object records alone, count times the record size, and is empty when
        // the list has no items. Comment texts have to be checked through UseObjectComment
        // instead.
        const LIST* l = Scene()->UseMember(kMemberObjects);
        const char* b = static_cast<const char*>(l->UseItems());
        return b ? std::string(b, size_t(l->count) * sizeof(OBJECT)) : std::string();
    }
    // Reads a comma separated id list. For "12,15" the first number stops at the comma and p steps
    // past it; the second stops at the terminator and the loop ends.
    std::vector<int32_t> Ids(const char* list) {
        std::vector<int32_t> ids;
        for (const char* p = list; *p;) {
            char* end = nullptr;
            ids.push_back(int32_t(std::strtol(p, &end, 10)));
            p = *end == ',' ? end + 1 : end;
            // Something other than a comma follows the number, so reading ends there: "12;15"
            // gives 12 alone. Without this, a character that strtol cannot read would keep p in
            // place for good.
            if (end == p && *p) break;
        }
        return ids;
    }
    // A chain of constituents made by hand: the parent's children in rank order, and a child
    // of the first child.
    void Constituent(int32_t child, int32_t parent) {
        // Links are kept by the parent's order, which is neither its id nor its rank, so all three
        // have to be kept apart when building a case.
        Object(child)->parent = Object(parent)->order;
        Object(parent)->state |= kObjHasConstituents;
    }
};

// ---------------------------------------------------------------------------------------
// Information fields

TEST_F(SceneObjectExports, InformationReadsTheTableAndIdsOutsideItReadEmpty) {
    EXPECT_EQ(Info(backWall, 0), "SYSTEM");
    EXPECT_EQ(Info(backWall, 7), "@MUR");
    EXPECT_EQ(Info(baseRight, 11), "0");
    // The expected text is loaded from the string resources, so the check holds whatever its
    // wording there.
    char left[32] = "";
    ILS(0, 268, left, sizeof left);
    EXPECT_EQ(Info(baseLeft, 10), left);
    EXPECT_EQ(Info(baseLeft, 11), "1");
    EXPECT_EQ(Info(baseLeft, 31), std::to_string(baseLeft));
    // Starting from -1 shows that the 0 seen below came from the export and not from the
    // variable's first value.
    int result = -1;
    EXPECT_EQ(Info(baseLeft, 300, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Info(baseLeft, -1, &result), "");
    EXPECT_EQ(result, 0);
    // The active object by -2; none, or an unknown id, gives nothing.
    Scene()->SelectSingleObject(Rank(baseRight), 0, 0, 0);
    // Field 31 gives the object's own id, which proves that -2 was resolved to the active object.
    EXPECT_EQ(Info(-2, 31), std::to_string(baseRight));
    Scene()->SelectSingleObject(-1, 0, 0, 0);
    EXPECT_EQ(Info(-2, 31, &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Info(99999, 0, &result), "");
    EXPECT_EQ(result, 0);
    char out[8] = "x";
    // A missing buffer and a size of 0 both answer 0, even though the object and the field are
    // valid.
    EXPECT_EQ(SO1002(session, baseLeft, 0, nullptr, 8), 0);
    EXPECT_EQ(SO1002(session, baseLeft, 0, out, 0), 0);
    // lstrcpyn: a buffer too small keeps size - 1 characters.
    EXPECT_EQ(SO1002(session, backWall, 0, out, 4), 1);
    // Of "SYSTEM", three characters and the terminator fill the 4 bytes; the cut text still counts
    // as a success.
    EXPECT_STREQ(out, "SYS");
}

TEST_F(SceneObjectExports, WritingAFieldEditsTheObjectAndAnswersOne) {
    EXPECT_EQ(SO1003(session, baseLeft, 23, "100"), 1);
    EXPECT_EQ(Info(baseLeft, 23), "100");
    EXPECT_EQ(+orvex::GetActionType(Scene()), 6);
    // The worktop's width may vary; the base unit's may not (the size is read, not kept).
    EXPECT_EQ(SO1003(session, worktop, 12, "900"), 1);
    EXPECT_EQ(Info(worktop, 12), "900");
    EXPECT_EQ(SO1003(session, baseLeft, 12, "450"), 1);
    EXPECT_EQ(Info(baseLeft, 12), "600");
    // Text that is not a number is refused with 0, unlike the width above, which was read and
    // answered 1 without being kept.
    EXPECT_EQ(SO1003(session, worktop, 12, "large"), 0);
    EXPECT_EQ(SO1003(session, baseLeft, 35, "2.5"), 1);
    // The quantity is stored in hundredths, so "2.5" becomes 250. The unary plus hands the macro a
    // promoted copy of the value instead of a reference to the record's member.
    EXPECT_EQ(+Object(baseLeft)->quantity, 250);
    // Selection: "1" only is yes.
    EXPECT_EQ(SO1003(session, baseRight, 60, "1"), 1);
    EXPECT_TRUE(Object(baseRight)->state & kObjSelected);
    for (const char* off : {"0", "yes"}) {
        // The flag is set again on each pass, so finding it clear afterwards can only be the work
        // of the call.
        Object(baseRight)->state |= kObjSelected;
        EXPECT_EQ(SO1003(session, baseRight, 60, off), 1) << off;
        EXPECT_FALSE(Object(baseRight)->state & kObjSelected) << off;
    }
    // The writes the table answered 0 for answer 1 when they wrote.
    Object(baseRight)->blockFlags |= kObjBlockPriced;
    // Field 43 is the reason for the priced flag set above: the same write is refused on an object
    // without it, as the next test shows with the back wall.
    const struct {
        int id;
        const char* value;
    } written[] = {{21, "1500"}, {24, "90"}, {43, "12.5"}, {187, "0"},
                   {192, "1"},   {193, "1"}, {194, "1.5"}, {197, "0"}};
    for (const auto& c : written)
        EXPECT_EQ(SO1003(session, baseRight, c.id, c.value), 1) << c.id;
}

TEST_F(SceneObjectExports, AFieldThatIsNotWrittenRecordsNoUndo) {
    // The step recorded last: a move of the side wall.
    ASSERT_EQ(SO1003(session, sideWall, 21, "4000"), 1);
    const std::string before = Objects();
    // The last step's type is compared after each refused write; a refused write that recorded a
    // step of another type would show here.
    const int type = orvex::GetActionType(Scene());
    const struct {
        int32_t id;
        int info;
        const char* value;
    } refused[] = {
        {baseLeft, 5, "Autre nom"}, // the name is read only
        {baseLeft, 0, "X"},         // so is the catalogue
        {baseLeft, 300, "1"},       // no such field
        {baseLeft, -4, "1"},        // nor any negative id
        {99999, 12, "700"},         // no such object
        {-2, 12, "700"},            // no active object
        {baseLeft, 12, nullptr},    // no text
        {backWall, 43, "10"},       // a price of an object that is not priced
        {baseLeft, 27, "100"},      // a distance along a wall of an object no wall hosts
    };
    // The snapshot was taken before this line, so the final comparison also relies on the unit
    // having had no host to begin with.
    Object(baseLeft)->host = -1;
    for (const auto& c : refused) {
        EXPECT_EQ(SO1003(session, c.id, c.info, c.value), 0) << c.info;
        // Checked inside the loop so that the message names the field whose refusal disturbed the
        // step.
        EXPECT_EQ(orvex::GetActionType(Scene()), type) << c.info << ": the last step is kept";
    }
    EXPECT_EQ(Objects(), before);
}

// ---------------------------------------------------------------------------------------
// Keywords

TEST_F(SceneObjectExports, KeywordsOfTheObjectAreReadAndSizesWritten) {
    const int type = orvex::GetActionType(Scene());
    EXPECT_EQ(SO1001(session, baseRight, "Width()", "600"), 0) << "the class must be named";
    EXPECT_EQ(SO1001(session, baseRight, "@Object.Nothing()", "600"), 0);
    EXPECT_EQ(SO1001(session, 99999, "@Object.Width()", "600"), 0);
    const std::string before = Objects();
    // A known keyword that cannot be written still answers 1, so the answer alone does not prove
    // an edit; the snapshot and the step type do.
    EXPECT_EQ(SO1001(session, baseRight, "@Object.Name()", "Autre"), 1);
    EXPECT_EQ(Objects(), before);
    EXPECT_EQ(orvex::GetActionType(Scene()), type) << "nothing edited, nothing recorded";
    // Fixes the starting width, so that the 600 read below is known to come from the write.
    ASSERT_EQ(Info(worktop, 12), "1200");
    EXPECT_EQ(SO1001(session, worktop, "@Object.Width()", "600"), 1);
    EXPECT_EQ(Info(worktop, 12), "600");
    EXPECT_EQ(+Object(worktop)->size.x, 600) << "a millimetre scene";
    EXPECT_EQ(+orvex::GetActionType(Scene()), 6);
    // The French spelling reaches the same width as the English one.
    EXPECT_EQ(SO1001(session, worktop, "@Objet.Largeur()", "800"), 1);
    EXPECT_EQ(Info(worktop, 12), "800");

    // Written as an information field and read back as a keyword, which shows that both ways reach
    // the same quantity.
    ASSERT_EQ(SO1003(session, baseRight, 35, "3"), 1);
    char out[64] = "untouched";
    EXPECT_EQ(SO1000(session, baseRight, "@Object.Quantity()", out, int(sizeof out)), 1);
    // Compared as a number, so the test does not depend on how many decimals the text carries.
    EXPECT_EQ(std::strtod(out, nullptr), 3.0) << out;
    // Without its class or its "@", the same keyword.
    char again[64] = "";
    EXPECT_EQ(SO1000(session, baseRight, "Quantity()", again, int(sizeof again)), 1);
    EXPECT_STREQ(again, out);
    std::strcpy(out, "untouched");
    // Writing needs the class, reading does not, but the parentheses are required here. A failed
    // read leaves the buffer as it was, where SO1002 empties it.
    EXPECT_EQ(SO1000(session, baseRight, "@Object.Quantity", out, int(sizeof out)), 0);
    EXPECT_EQ(SO1000(session, baseRight, "@Object.Nothing()", out, int(sizeof out)), 0);
    EXPECT_EQ(SO1000(session, 99999, "@Object.Quantity()", out, int(sizeof out)), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(SO1000(session, baseRight, nullptr, out, int(sizeof out)), 0);
    EXPECT_EQ(SO1000(session, baseRight, "@Object.Quantity()", nullptr, 0), 1)
        << "the value is read even where it cannot be copied";
}

// ---------------------------------------------------------------------------------------
// Lengths

TEST_F(SceneObjectExports, LengthsGoBetweenTextsAndIncrements) {
    EXPECT_EQ(SO1004(session, baseLeft, "600"), 600);
    // Unreadable text, no text and an unknown object all give 0, so a caller cannot tell them from
    // a length of zero.
    EXPECT_EQ(SO1004(session, baseLeft, "long"), 0);
    EXPECT_EQ(SO1004(session, baseLeft, nullptr), 0);
    EXPECT_EQ(SO1004(session, 99999, "600"), 0);
    // SO1005 takes no size: it writes at most 64 bytes.
    char out[128];
    // The buffer is twice the promised limit, and the fill in its upper half reveals any write
    // past byte 63.
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(SO1005(session, baseLeft, 600, out), 1);
    EXPECT_STREQ(out, "600");
    for (int i = 64; i < int(sizeof out); ++i)
        ASSERT_EQ(out[i], 0x5A) << i;
    EXPECT_EQ(SO1005(session, baseLeft, 600, nullptr), 0);
    EXPECT_EQ(SO1005(session, 99999, 600, out), 0);
}

// ---------------------------------------------------------------------------------------
// Script, wizard and path

TEST_F(SceneObjectExports, ScriptsOfCataloguedObjectsOnly) {
    char script[4096] = "junk";
    // Asserted and not merely expected, because the following lines read the buffer as a text.
    ASSERT_EQ(SO1006(session, baseLeft, script, int(sizeof script)), 1);
    EXPECT_NE(std::string(script).find("CAISSON"), std::string::npos)
        << "its block's script: " << script;
    EXPECT_EQ(SO1006(session, backWall, script, int(sizeof script)), 0) << "a wall has no script";
    EXPECT_EQ(SO1006(session, 99999, script, int(sizeof script)), 0);
    EXPECT_EQ(SO1006(session, baseLeft, nullptr, 10), 0);
    // Its own script given back changes nothing.
    ASSERT_EQ(SO1006(session, baseLeft, script, int(sizeof script)), 1);
    // The script was read afresh just above because the refused calls were handed the same buffer.
    EXPECT_EQ(SO1007(session, baseLeft, script), 1);
    EXPECT_EQ(Info(baseLeft, 12), "600");
    EXPECT_EQ(SO1007(session, 99999, script), 0);
    // No wizard is named by the demo articles.
    EXPECT_EQ(SO1008(session, baseLeft), 0);
    EXPECT_EQ(SO1008(session, 99999), 0);
}

TEST_F(SceneObjectExports, PathsAsPointListTexts) {
    // The plinth under the base unit runs along a path of its own.
    int32_t plinth = -1;
    // Stops at the first linear object; -1 stays if there is none, and the assertion after the
    // loop ends the test then.
    for (int i = 0; i < Scene()->GetObjectNb() && plinth < 0; ++i)
        if (Scene()->UseObject(i)->kind == OBJTYPE_LINEAR) plinth = Scene()->UseObject(i)->id;
    ASSERT_GE(plinth, 0);
    char path[1024] = "junk";
    ASSERT_EQ(SO1011(session, plinth, path, int(sizeof path)), 1);
    // Copied because the same buffer receives the path again after the write.
    const std::string before = path;
    ASSERT_FALSE(before.empty());
    // A round trip: the text that SO1011 writes has to be accepted by SO1012 and then read back
    // character for character.
    EXPECT_EQ(SO1012(session, plinth, before.c_str()), 1);
    ASSERT_EQ(SO1011(session, plinth, path, int(sizeof path)), 1);
    EXPECT_EQ(std::string(path), before);
    // A unit without a path writes an empty list.
    ASSERT_EQ(SO1011(session, backWall, path, int(sizeof path)), 1);
    // An object without a path is a success with an empty text, while an unknown id answers 0.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(SO1011(session, 99999, path, int(sizeof path)), 0);
    EXPECT_EQ(SO1011(session, plinth, nullptr, 10), 0);
    EXPECT_EQ(SO1012(session, 99999, before.c_str()), 0);
}

// ---------------------------------------------------------------------------------------
// Texts

TEST_F(SceneObjectExports, KeyedTextsOfTheCommentAndCustomSlots) {
    for (int kind = 0; kind <= 1; ++kind) {
        SCOPED_TRACE(kind);
        // Kind 0 is kept in comment slot 2 and kind 1 in slot 10; both have to behave alike.
        const int slot = kind == 0 ? 2 : 10;
        EXPECT_EQ(SO1010(session, baseLeft, kind, "k", "v"), 1);
        EXPECT_STREQ(Scene()->UseObjectComment(Rank(baseLeft), slot), "<k>v</k>\r\n");
        EXPECT_EQ(Text(baseLeft, kind, "k"), "v");
        // An empty key reads the whole slot, tags and line end included, where "k" gives only the
        // value between its tags.
        EXPECT_EQ(Text(baseLeft, kind, ""), "<k>v</k>\r\n");
        int result = 0;
        // A key that is not there is no failure: the text is empty and the answer is still 1.
        EXPECT_EQ(Text(baseLeft, kind, "absent", &result), "");
        EXPECT_EQ(result, 1);
        // An empty value removes the entry with its tags and line end, so the slot ends up empty
        // and does not keep an empty pair.
        EXPECT_EQ(SO1010(session, baseLeft, kind, "k", ""), 1);
        EXPECT_STREQ(Scene()->UseObjectComment(Rank(baseLeft), slot), "");
        // Without a key the text replaces the whole slot as it stands, with no tags around it.
        EXPECT_EQ(SO1010(session, baseLeft, kind, nullptr, "tout"), 1);
        EXPECT_EQ(Text(baseLeft, kind, nullptr), "tout");
    }
    // The comment slot is the customer comment of the information fields.
    EXPECT_EQ(Info(baseLeft, 50), "tout");
    int result = -1;
    // Kinds just outside 0 and 1 are refused, for writing and, below, for reading.
    EXPECT_EQ(SO1010(session, baseLeft, 2, "k", "v"), 0);
    EXPECT_EQ(SO1010(session, baseLeft, -1, "k", "v"), 0);
    Text(baseLeft, 2, "k", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SO1010(session, 99999, 0, "k", "v"), 0);
    Text(99999, 0, "k", &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SO1009(session, baseLeft, 0, "k", nullptr, 10), 0);
    // A value cut to the buffer.
    ASSERT_EQ(SO1010(session, baseLeft, 0, "k", "abcdef"), 1);
    char out[4];
    EXPECT_EQ(SO1009(session, baseLeft, 0, "k", out, int(sizeof out)), 1);
    // Three characters and the terminator fill the 4 bytes, and a cut value still answers 1.
    EXPECT_STREQ(out, "abc");
}

// ---------------------------------------------------------------------------------------
// Relations

TEST_F(SceneObjectExports, ChildrenAreWalkedInRankOrderAndDepthFirst) {
    // The base unit's constituents, put with it, follow it in rank order.
    const int first = Rank(baseLeft) + 1;
    // The last argument chooses the depth: 0 counts direct children, 1 counts every level.
    const int n = SO1014(session, baseLeft, 0);
    // Two are needed because the steps below hang an object under children[0] and expect
    // children[1] after it.
    ASSERT_GE(n, 2) << "the demo base unit has constituents";
    std::vector<int32_t> children;
    for (int i = 0; i < n; ++i) {
        children.push_back(SO1015(session, baseLeft, i, 0));
        EXPECT_EQ(children.back(), +Scene()->UseObject(first + i)->id) << i;
        // The way up has to agree with the way down: each child found by index names the unit as
        // its parent.
        EXPECT_EQ(SO1013(session, children.back()), baseLeft) << i;
    }
    EXPECT_EQ(SO1015(session, baseLeft, n, 0), -1);
    EXPECT_EQ(SO1015(session, baseLeft, -1, 0), -1);
    // The first child has no children yet, so both depths give the same count until the wall unit
    // is linked below.
    ASSERT_EQ(SO1014(session, children[0], 1), 0);
    EXPECT_EQ(SO1014(session, baseLeft, 1), n);

    // The wall unit made a constituent of the first child: with every level, the first
    // grandchild comes right after its parent.
    Constituent(wallUnit, children[0]);
    EXPECT_EQ(SO1014(session, baseLeft, 0), n);
    EXPECT_EQ(SO1014(session, baseLeft, 1), n + 1);
    // With two children, for instance, the full walk is children[0], wallUnit, children[1] at
    // indexes 0 to 2, and index 3, which is n + 1, is past the end.
    EXPECT_EQ(SO1015(session, baseLeft, 0, 1), children[0]);
    EXPECT_EQ(SO1015(session, baseLeft, 1, 1), wallUnit);
    EXPECT_EQ(SO1015(session, baseLeft, 2, 1), children[1]);
    EXPECT_EQ(SO1015(session, baseLeft, n + 1, 1), -1);
    EXPECT_EQ(SO1013(session, wallUnit), children[0]);
    EXPECT_EQ(SO1013(session, baseLeft), -1);
    EXPECT_EQ(SO1024(session, baseLeft), -1);

    // Deleted objects and blocks that are no children do not count.
    Object(children[1])->state |= kObjDeleted;
    EXPECT_EQ(SO1014(session, baseLeft, 0), n - 1);
    // Undone before the next case, so that each flag is seen to drop the count by one on its own.
    Object(children[1])->state &= ~kObjDeleted;
    Object(children[1])->blockFlags |= 0x20;
    EXPECT_EQ(SO1014(session, baseLeft, 0), n - 1);
    // The complement is computed as an int, so the cast brings it back to the width of the flags.
    Object(children[1])->blockFlags &= uint16_t(~0x20);
    // Orders that loop (a damaged file) end, each object counted once.
    Constituent(baseLeft, wallUnit);
    // The links now run from the unit to children[0], to the wall unit and back to the unit. The
    // walk ends with the same n + 1 as before, so the starting unit is not counted among its own
    // descendants.
    EXPECT_EQ(SO1014(session, baseLeft, 1), n + 1);
    EXPECT_EQ(SO1014(session, 99999, 1), 0);
    EXPECT_EQ(SO1015(session, 99999, 0, 1), -1);
    EXPECT_EQ(SO1013(session, 99999), -1);
}

TEST_F(SceneObjectExports, HostedObjectsAreWalkedAsChildrenAre) {
    // The hosts set by the demo scene are cleared first, so the counts below come only from the
    // links made here.
    for (int32_t id : {baseLeft, baseRight, wallUnit, worktop})
        Object(id)->host = -1;
    // Like the parent link, the host is named by its order, not by its id.
    Object(baseLeft)->host = Object(backWall)->order;
    Object(wallUnit)->host = Object(backWall)->order;
    Object(worktop)->host = Object(baseLeft)->order;
    Object(baseLeft)->state |= kObjHostsObjects;
    EXPECT_EQ(SO1025(session, backWall, 0), 2);
    EXPECT_EQ(SO1026(session, backWall, 0, 0), baseLeft);
    EXPECT_EQ(SO1026(session, backWall, 1, 0), wallUnit);
    // Over every level the walk is baseLeft, worktop, wallUnit: the worktop comes right after the
    // unit that hosts it, and index 3 is past the end.
    EXPECT_EQ(SO1025(session, backWall, 1), 3);
    EXPECT_EQ(SO1026(session, backWall, 1, 1), worktop);
    EXPECT_EQ(SO1026(session, backWall, 3, 1), -1);
    EXPECT_EQ(SO1024(session, worktop), baseLeft);
    EXPECT_EQ(SO1024(session, baseRight), -1);
    EXPECT_EQ(SO1025(session, sideWall, 1), 0);
}

// ---------------------------------------------------------------------------------------
// Walls

TEST_F(SceneObjectExports, ObjectsInFrontOfAWall) {
    char out[256] = "";
    ASSERT_EQ(SO1017(session, backWall, 600, out, int(sizeof out)), 1);
    const std::vector<int32_t> ids = Ids(out);
    EXPECT_NE(std::find(ids.begin(), ids.end(), baseLeft), ids.end()) << out;
    EXPECT_NE(std::find(ids.begin(), ids.end(), baseRight), ids.end()) << out;
    // The order is that of the ranks in the scene, so sorting by id would be the wrong check.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end(),
                               [&](int32_t a, int32_t b) { return Rank(a) < Rank(b); }));
    EXPECT_NE(std::find(ids.begin(), ids.end(), wallUnit), ids.end()) << out;
    EXPECT_NE(std::find(ids.begin(), ids.end(), worktop), ids.end()) << out;
    // The three exports have to agree: an object listed for the wall also passes the single test
    // and finds that same wall as its own.
    for (int32_t id : ids) {
        EXPECT_EQ(SO1016(session, id, backWall, 600), 1) << id;
        EXPECT_EQ(SO1027(session, id, 600), backWall) << id;
    }
    EXPECT_EQ(SO1016(session, baseLeft, sideWall, 600), 0);
    EXPECT_EQ(SO1017(session, 99999, 600, out, int(sizeof out)), 0);
    EXPECT_EQ(SO1017(session, worktop, 600, out, int(sizeof out)), 0)
        << "a worktop has no front zone";
    EXPECT_EQ(SO1017(session, backWall, 600, nullptr, 10), 0);
    EXPECT_EQ(SO1016(session, 99999, backWall, 600), 0);
    EXPECT_EQ(SO1027(session, 99999, 600), -1);
    // An object far from every wall, and one before the side wall only.
    ASSERT_EQ(SO1003(session, baseRight, 22, "2500"), 1);
    // With field 22 at 2500 the unit is beyond the 600 reach of both walls, so no wall is found.
    EXPECT_EQ(SO1027(session, baseRight, 600), -1);
    EXPECT_EQ(SO1016(session, baseRight, backWall, 600), 0);
    // Field 22 keeps its 2500, so the back wall stays out of reach and only the side wall can
    // answer now.
    ASSERT_EQ(SO1003(session, baseRight, 21, "100"), 1);
    EXPECT_EQ(SO1027(session, baseRight, 600), sideWall);
}

// ---------------------------------------------------------------------------------------
// Selection

TEST_F(SceneObjectExports, SelectingOneObjectWithAndWithoutToggle) {
    // The answer is the number of objects selected after the call, so toggling a second one on
    // gives 2 and toggling it off gives 1.
    EXPECT_EQ(SO1018(session, baseLeft, 0), 1);
    EXPECT_EQ(SO1018(session, baseRight, 1), 2);
    EXPECT_EQ(Scene()->GetActiveObject(), Rank(baseRight));
    // Toggled again: deselected, still active.
    EXPECT_EQ(SO1018(session, baseRight, 1), 1);
    EXPECT_FALSE(Object(baseRight)->state & kObjSelected);
    EXPECT_EQ(Scene()->GetActiveObject(), Rank(baseRight));
    EXPECT_TRUE(Object(baseLeft)->state & kObjSelected);
    // Without toggle, the object alone.
    EXPECT_EQ(SO1018(session, worktop, 0), 1);
    EXPECT_FALSE(Object(baseLeft)->state & kObjSelected);
    // An id that names nothing clears everything, whatever the toggle.
    SO1018(session, baseLeft, 1);
    // Here 0 means that nothing is left selected; a missing session or scene answers -1 instead.
    EXPECT_EQ(SO1018(session, 99999, 1), 0);
    EXPECT_EQ(Scene()->GetSelectionNb(kObjSelected), 0);
    EXPECT_EQ(Scene()->GetActiveObject(), -1);
    // So does an object that cannot be selected.
    SO1018(session, baseLeft, 0);
    Object(worktop)->state |= kObjNotSelectable;
    EXPECT_EQ(SO1018(session, worktop, 1), 0);
    EXPECT_FALSE(Object(worktop)->state & kObjSelected);
    // The unit loses its selection although toggle was asked, so a refused object empties the
    // selection and does not leave it as it was.
    EXPECT_FALSE(Object(baseLeft)->state & kObjSelected);
}

// ---------------------------------------------------------------------------------------
// Finishes

TEST_F(SceneObjectExports, FinishConfigurationsAreReadPreviewedAndApplied) {
    // No size is passed: each text is written within 32,768 bytes.
    std::vector<char> types(32768 + 64, 0x5A), finishes(32768 + 64, 0x5A);
    // A wall has no finish lines, which is still a success, with both texts empty.
    EXPECT_EQ(SO1019(session, backWall, types.data(), finishes.data()), 1);
    EXPECT_STREQ(types.data(), "");
    EXPECT_STREQ(finishes.data(), "");
    // The last 64 bytes lie past the promised limit and have to keep their fill.
    for (size_t i = 32768; i < types.size(); ++i)
        ASSERT_TRUE(types[i] == 0x5A && finishes[i] == 0x5A) << i;

    ASSERT_EQ(SO1019(session, baseLeft, types.data(), finishes.data()), 1);
    const std::string lines = types.data(), chosen = finishes.data();
    ASSERT_FALSE(lines.empty()) << "the demo base unit has finish lines";
    // The two lists run side by side, the nth choice belonging to the nth type, so they need the
    // same number of commas.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), ','),
              std::count(chosen.begin(), chosen.end(), ','));

    // Line 0 moved to its second choice, only previewed.
    const std::string before = Objects();
    std::vector<char> previewTypes(32768, 0), preview(32768, 0);
    ASSERT_EQ(SO1021(session, baseLeft, previewTypes.data(), preview.data(), 0, 1, 0), 1);
    EXPECT_EQ(Objects(), before) << "a preview leaves the object as it was";
    EXPECT_EQ(std::string(previewTypes.data()), lines);
    const std::string changed = preview.data();
    // Takes the text up to the first comma, or all of it when there is a single line.
    EXPECT_EQ(changed.substr(0, changed.find(',')), "1") << changed;
    EXPECT_NE(changed, chosen);

    // Applied as a finish list: the object takes it and is priced again.
    const std::string price = Info(baseLeft, 43);
    // The previewed list is handed back unchanged, which shows that SO1021 writes the form that
    // SO1020 reads.
    ASSERT_EQ(SO1020(session, baseLeft, changed.c_str()), 1);
    ASSERT_EQ(SO1019(session, baseLeft, types.data(), finishes.data()), 1);
    EXPECT_EQ(std::string(finishes.data()), changed);
    EXPECT_NE(Info(baseLeft, 43), price) << "the other model has another price";
    // And back through a change that applies itself.
    ASSERT_EQ(SO1021(session, baseLeft, previewTypes.data(), preview.data(), 0, 0, 1), 1);
    ASSERT_EQ(SO1019(session, baseLeft, types.data(), finishes.data()), 1);
    EXPECT_EQ(std::string(finishes.data()), chosen);
    EXPECT_EQ(Info(baseLeft, 43), price);

    EXPECT_EQ(SO1019(session, 99999, types.data(), finishes.data()), 0);
    EXPECT_EQ(SO1019(session, baseLeft, nullptr, finishes.data()), 0);
    EXPECT_EQ(SO1020(session, 99999, "0"), 0);
    EXPECT_EQ(SO1021(session, 99999, types.data(), finishes.data(), 0, 1, 1), 0);
    EXPECT_EQ(SO1021(session, baseLeft, types.data(), nullptr, 0, 1, 1), 0);
}

TEST_F(SceneObjectExports, FinishCodeAndNameThroughTheObjectsCatalogue) {
    std::vector<char> types(32768, 0), finishes(32768, 0);
    ASSERT_EQ(SO1019(session, baseLeft, types.data(), finishes.data()), 1);
    const int16_t line0 = int16_t(std::atoi(types.data()));
    // Each text may take 1024 bytes; the 16 after them are there to catch a write beyond.
    std::vector<char> code(1024 + 16, 0x5A), name(1024 + 16, 0x5A);
    ASSERT_EQ(SO1022(session, baseLeft, line0, 0, code.data(), name.data()), 1);
    EXPECT_NE(code[0], 0);
    EXPECT_NE(name[0], 0);
    for (size_t i = 1024; i < code.size(); ++i)
        ASSERT_TRUE(code[i] == 0x5A && name[i] == 0x5A) << i;
    EXPECT_EQ(SO1022(session, baseLeft, line0, 999, code.data(), name.data()), 0);
    // The failed call emptied the code left by the successful one, so a caller does not read a
    // stale value.
    EXPECT_STREQ(code.data(), "");
    EXPECT_EQ(SO1022(session, 99999, line0, 0, code.data(), name.data()), 0);
    EXPECT_EQ(SO1022(session, baseLeft, line0, 0, nullptr, name.data()), 0);
}

// ---------------------------------------------------------------------------------------
// Images

// The width and height of a JPEG file's first frame; 0 x 0 when it is none.
std::pair<int, int> JpegSize(const std::string& bytes) {
    // A JPEG opens with the bytes FF D8. The casts matter because char may be signed, and 0xFF
    // would then compare as -1.
    if (bytes.size() < 4 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return {0, 0};
    size_t at = 2;
    // The furthest byte read in a pass is at + 8, so this bound keeps a cut file from being read
    // past its end.
    while (at + 9 < bytes.size()) {
        if (uint8_t(bytes[at]) != 0xFF) return {0, 0};
        const uint8_t marker = uint8_t(bytes[at + 1]);
        // Segment lengths are stored high byte first: 00 10 is 16.
        const size_t length = size_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            // Past the marker, the length and one byte of precision come the height and then the
            // width, high byte first: 00 78 and 00 A0 give 120 and 160.
            const int h = uint8_t(bytes[at + 5]) << 8 | uint8_t(bytes[at + 6]);
            const int w = uint8_t(bytes[at + 7]) << 8 | uint8_t(bytes[at + 8]);
            return {w, h};
        }
        // The length counts its own two bytes but not the marker's two. From 2, a segment of
        // length 16 leads to 20.
        at += 2 + length;
    }
    return {0, 0};
}

TEST_F(SceneObjectExports, AnObjectsImageIsWrittenAndTheSceneStaysAsItWas) {
    const std::string dir = testsupport::MakeTestFolder("object-image");
    const std::string host = dir + "/unit.jpg";
    const std::string before = Objects();
    const int count = Scene()->GetObjectNb();
    for (int viewMode : {0, 2}) {
        SCOPED_TRACE(viewMode);
        // Removed before each drawing, so the second view mode cannot pass on the first one's
        // file.
        std::filesystem::remove(host);
        ASSERT_EQ(SO1023(session, baseLeft, 1, viewMode, platform::EnginePath(host).c_str(), 160,
                         120, "255,255,255", 0, 80, 1),
                  1);
        const std::string bytes = testsupport::ReadHostFile(host);
        EXPECT_EQ(JpegSize(bytes), std::make_pair(160, 120));
        // The drawing may leave behind neither an added object nor a changed record.
        EXPECT_EQ(Scene()->GetObjectNb(), count);
        EXPECT_EQ(Objects(), before);
    }
    // No object, no file.
    const std::string none = dir + "/none.jpg";
    EXPECT_EQ(
        SO1023(session, 99999, 0, 2, platform::EnginePath(none).c_str(), 160, 120, "", 0, 80, 1),
        0);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(SO1023(session, baseLeft, 0, 2, nullptr, 160, 120, "", 0, 80, 1), 0);
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A picture drawn again just as its file holds it is left there (the estimate draws each
// entry's picture at every visit); a changed object, or a file someone else wrote over,
// removed or replaced, is written again, and the file always holds the object as it stands.
TEST_F(SceneObjectExports, AnObjectsImageDrawnAgainAlikeIsOnlyWrittenWhenItsFileWouldChange) {
    const std::string dir = testsupport::MakeTestFolder("object-image-again");
    const std::string host = dir + "/unit.jpg", other = dir + "/other.jpg";
    // Every setting but the file is fixed here, so two drawings of an unchanged unit can be
    // compared byte for byte.
    auto draw = [&](const std::string& file) {
        return SO1023(session, baseLeft, 1, 4, platform::EnginePath(file).c_str(), 80, 80, "", 0,
                      75, 2);
    };
    // Tells whether a file was written again even when its bytes are the same. A missing file
    // gives 0, which the assertion below rules out for a file just drawn.
    auto inode = [](const std::string& file) {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? uint64_t(st.st_ino) : 0;
    };
    ASSERT_EQ(draw(host), 1);
    const std::string first = testsupport::ReadHostFile(host);
    const uint64_t written = inode(host);
    ASSERT_NE(written, 0u);
    ASSERT_EQ(JpegSize(first), std::make_pair(80, 80));

    // Alike: the very file stays.
    ASSERT_EQ(draw(host), 1);
    EXPECT_EQ(inode(host), written);
    // Compared inside EXPECT_TRUE so that a failure does not print the binary contents of both
    // files.
    EXPECT_TRUE(testsupport::ReadHostFile(host) == first);
    // The same picture to another file is written there.
    ASSERT_EQ(draw(other), 1);
    EXPECT_TRUE(testsupport::ReadHostFile(other) == first);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"written over in place",
         [&] { std::ofstream(host, std::ios::binary | std::ios::trunc) << "x"; }},
        {"removed", [&] { std::filesystem::remove(host); }},
        {"replaced by another file alike",
         [&] {
             std::filesystem::copy_file(other, host + ".new");
             // The rename puts a different file with the same bytes under the name, a change that
             // comparing contents alone would miss.
             std::filesystem::rename(host + ".new", host);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        // Read after the change, so the comparison is with the altered file; for the removed one
        // it is 0.
        const uint64_t before = inode(host);
        ASSERT_EQ(draw(host), 1);
        EXPECT_TRUE(testsupport::ReadHostFile(host) == first) << "not the object's picture";
        // This also holds for the file written over in place, so the export has to put a new file
        // there; rewriting the old one would keep its inode.
        EXPECT_NE(inode(host), before) << "not written again";
        const uint64_t again = inode(host);
        // A further drawing shows that the file just written is now the one recognised, and it is
        // left alone.
        ASSERT_EQ(draw(host), 1);
        EXPECT_EQ(inode(host), again);
    }

    // Another picture over it (another object, or the same drawn at another size) is written.
    const uint64_t unit = inode(host);
    ASSERT_EQ(
        SO1023(session, worktop, 1, 4, platform::EnginePath(host).c_str(), 80, 80, "", 0, 75, 2),
        1);
    EXPECT_NE(inode(host), unit);
    EXPECT_TRUE(testsupport::ReadHostFile(host) != first) << "the worktop's picture";
    // The unit's picture is drawn back over the worktop's, so the next case differs from the file
    // only by its width.
    ASSERT_EQ(draw(host), 1);
    EXPECT_TRUE(testsupport::ReadHostFile(host) == first);
    ASSERT_EQ(
        SO1023(session, baseLeft, 1, 4, platform::EnginePath(host).c_str(), 96, 80, "", 0, 75, 2),
        1);
    EXPECT_EQ(JpegSize(testsupport::ReadHostFile(host)), std::make_pair(96, 80));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// ---------------------------------------------------------------------------------------
// Failures common to all

TEST_F(SceneObjectExports, UnknownSessionsAndSessionsWithoutSceneFailCleanly) {
    char out[64] = "";
    char types[64] = "", finishes[64] = "";
    EXPECT_EQ(SO1002(12345, baseLeft, 0, out, 64), 0);
    // The selection export answers -1 here because 0 is a real count for it.
    EXPECT_EQ(SO1018(12345, baseLeft, 0), -1);
    // The session stays open but has no scene from here on. The ids are plain numbers and can
    // still be passed, but helpers that go through Scene() no longer have one to read.
    data->FreeScene();
    EXPECT_EQ(SO1002(session, baseLeft, 0, out, 64), 0);
    EXPECT_EQ(SO1003(session, baseLeft, 12, "600"), 0);
    EXPECT_EQ(SO1001(session, baseLeft, "@Object.Width()", "600"), 0);
    EXPECT_EQ(SO1018(session, baseLeft, 0), -1);
    // Exports that return an id answer -1 for none, while those that fill a text or make an edit
    // answer 0.
    EXPECT_EQ(SO1013(session, baseLeft), -1);
    EXPECT_EQ(SO1017(session, backWall, 600, out, 64), 0);
    EXPECT_EQ(SO1019(session, baseLeft, types, finishes), 0);
    EXPECT_EQ(SO1027(session, baseLeft, 600), -1);
    EXPECT_EQ(SO1023(session, baseLeft, 0, 2, "x.jpg", 10, 10, "", 0, 80, 1), 0);
}

} // namespace
