// The class Scene: files, images, zoom and view, on the demo installation through the engine.
#include "tests/wrapper/scene_fixture.h"

using namespace wrappertest;

namespace {

TEST_F(SceneClass, TheHorizontalAngleIsTheDirectionTheViewLooksAlong) {
    auto engineAngle = Engine<int (*)(int32_t)>("SV0002");
    ASSERT_NE(engineAngle, nullptr);
    ASSERT_EQ(Call(scene_, u"ViewSetObserverHAngle", {L(id_), L(300)}).Bool(), VARIANT_TRUE);
    EXPECT_EQ(engineAngle(id_), -150);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), -60);
    // The remainder keeps the sign of what is divided.
    const struct {
        LONG set;
        int engine;
        LONG read;
    } kCases[] = {{90, 0, 90}, {0, -90, 0}, {45, -45, 45}, {-89, -179, -89}, {360, -90, 0}};
    for (const auto& k : kCases) {
        ASSERT_EQ(Call(scene_, u"ViewSetObserverHAngle", {L(id_), L(k.set)}).Bool(), VARIANT_TRUE);
        EXPECT_EQ(engineAngle(id_), k.engine) << k.set;
        EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), k.read) << k.set;
    }
    // An engine angle of 180 reads 270.
    auto setEngine = Engine<int (*)(int32_t, int)>("SV0004");
    ASSERT_EQ(setEngine(id_, 180), 1);
    EXPECT_EQ(Call(scene_, u"ViewGetObserverHAngle", {L(id_)}).Long(), 270);
}

} // namespace
