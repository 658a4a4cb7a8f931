// Keyed values inside texts: the one reader and writer behind the object slots and the scene
// texts, on well-formed texts and on texts that files and client programs damaged.
#include "engine/model/scene/tagged_text.h"

#include "engine/base/list.h"
#include "engine/model/scene/scene.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Get(const std::string& text, const char* key) {
    std::string value = "stale";
    EXPECT_EQ(TAGGEDTEXT_GetValue(text.c_str(), key, &value), 1);
    return value;
}

std::string Set(std::string text, const char* key, const char* value) {
    EXPECT_EQ(TAGGEDTEXT_SetValue(&text, key, value), 1);
    return text;
}

TEST(TaggedText, KeyedValueIsAddedChangedAndRemoved) {
    std::string t = Set("", "k", "v");
    EXPECT_EQ(t, "<k>v</k>\r\n");
    EXPECT_EQ(Get(t, "k"), "v");
    t = Set("début\r\n" + t, "k", "autre");
    EXPECT_EQ(t, "début\r\n<k>autre</k>\r\n");
    t = Set(t, "j", "w");
    EXPECT_EQ(Get(t, "j"), "w");
    EXPECT_EQ(Get(t, "k"), "autre");
    t = Set(t, "k", "");
    EXPECT_EQ(t, "début\r\n<j>w</j>\r\n");
    t = Set(t, "j", "");
    EXPECT_EQ(t, "début\r\n");
    // Taking away a key that is missing changes nothing.
    EXPECT_EQ(Set(t, "absent", ""), "début\r\n");
}

TEST(TaggedText, EmptyKeyIsTheWholeText) {
    EXPECT_EQ(Get("a<k>b</k>", ""), "a<k>b</k>");
    EXPECT_EQ(Get("a<k>b</k>", nullptr), "a<k>b</k>");
    EXPECT_EQ(Set("old", "", "new"), "new");
    EXPECT_EQ(Set("old", nullptr, nullptr), "");
}

TEST(TaggedText, NullArgumentsAreRefused) {
    std::string value;
    EXPECT_EQ(TAGGEDTEXT_GetValue(nullptr, "k", &value), 0);
    EXPECT_EQ(TAGGEDTEXT_GetValue("<k>v</k>", "k", nullptr), 0);
    EXPECT_EQ(TAGGEDTEXT_SetValue(nullptr, "k", "v"), 0);
    // A null value is an empty one: the pair goes.
    EXPECT_EQ(Set("<k>v</k>\r\n", "k", nullptr), "");
}

// Texts from files: every read stays within the text and every write leaves a text in which
// the key then reads back as written.
TEST(TaggedText, DamagedTextsAreReadAndWrittenWithinTheirBytes) {
    struct Case {
        const char* text;
        const char* read; // the value of "k" before writing
    } cases[] = {
        {"<k>", ""},               // opening tag alone
        {"</k>", ""},              // closing tag alone
        {"</k><k>", ""},           // closing before opening
        {"<k>abc", ""},            // value never closed
        {"<k>a<k>b</k>", "b"},     // an opening tag left without its closing one
        {"<k></k>", ""},           // empty value
        {"<k><k></k></k>", ""},    // nested pairs of the same key
        {"<k", ""},                // cut inside a tag
        {"<kk>x</kk>", ""},        // another key that starts alike
        {"<k>x</k><k>y</k>", "x"}, // the first pair counts
        {"<k>\r\n</k>\r", "\r\n"}, // a value of line ends, a lone CR after the pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Get(c.text, "k"), c.read);
        const std::string written = Set(c.text, "k", "v");
        EXPECT_EQ(Get(written, "k"), "v");
        const std::string removed = Set(written, "k", "");
        EXPECT_LE(removed.size(), written.size());
        // Other keys are kept as they were.
        EXPECT_EQ(Get(Set(std::string(c.text) + "<z>1</z>", "k", "v"), "z"), "1");
    }
}

// Keys made of tag characters: an opening tag is never found again inside itself.
TEST(TaggedText, KeysOfTagCharactersReadBackWhatWasWritten) {
    for (const char* key : {"><", "<", ">", "/", "<>", "k><k"}) {
        SCOPED_TRACE(key);
        for (const char* value : {"<>", "v", "><"}) {
            const std::string written = Set("", key, value);
            EXPECT_EQ(Get(written, key), value) << written;
        }
    }
}

TEST(TaggedText, TextEndsAtItsFirstNul) {
    std::string t("<k>a</k>\0<k>b</k>", 17);
    EXPECT_EQ(Set(t, "j", "w"), "<k>a</k><j>w</j>\r\n");
}

// The scene's texts and an object's slots go through the same routine, each in its own text.
TEST(TaggedText, SceneTextsAndObjectSlotsAreKeptApart) {
    SCENE* s = NewTestScene();
    const int rank = AddTestObject(s, 7);
    const auto read = [](const LIST& l) {
        const char* b = static_cast<const char*>(l.UseItems());
        return b && l.count > 0 ? std::string(b, strnlen(b, size_t(l.count)))
                                : std::string("<none>");
    };
    ASSERT_EQ(s->SetText(0, "commentaire"), 1);
    EXPECT_EQ(TAGGEDTEXT_SetSceneText(s, 1, "k", "v"), 1);
    EXPECT_STREQ(s->UseText(1), "<k>v</k>\r\n");
    EXPECT_STREQ(s->UseText(0), "commentaire");
    EXPECT_EQ(TAGGEDTEXT_SetObjectSlot(s, rank, 10, "k", "w"), 1);
    EXPECT_STREQ(s->UseObjectComment(rank, 10), "<k>w</k>\r\n");
    EXPECT_STREQ(s->UseObjectComment(rank, 2), "");
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    EXPECT_EQ(TAGGEDTEXT_GetSceneText(*s, 1, "k", &out), 1);
    EXPECT_EQ(read(out), "v");
    out.Clear();
    EXPECT_EQ(TAGGEDTEXT_GetObjectSlot(*s, rank, 10, "k", &out), 1);
    EXPECT_EQ(read(out), "w");
    // The scene's own members are the same routine.
    out.Clear();
    EXPECT_EQ(s->GetCustomInfo(1, "k", &out), 1);
    EXPECT_EQ(read(out), "v");
    EXPECT_EQ(s->SetCustomInfo(1, "k", ""), 1);
    EXPECT_STREQ(s->UseText(1), "");
    // Texts and objects the scene does not have.
    EXPECT_EQ(TAGGEDTEXT_SetSceneText(s, 2, "k", "v"), 0);
    EXPECT_EQ(TAGGEDTEXT_SetSceneText(s, -1, "k", "v"), 0);
    EXPECT_EQ(TAGGEDTEXT_GetSceneText(*s, 2, "k", &out), 0);
    EXPECT_EQ(TAGGEDTEXT_SetObjectSlot(s, rank + 1, 10, "k", "v"), 0);
    EXPECT_EQ(TAGGEDTEXT_GetObjectSlot(*s, -1, 10, "k", &out), 0);
    EXPECT_EQ(TAGGEDTEXT_GetSceneText(*s, 1, "k", nullptr), 0);
    out.Destroy();
    FreeTestScene(s);
}

} // namespace
