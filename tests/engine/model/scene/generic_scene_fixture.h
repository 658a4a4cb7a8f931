// A fixture for the tests of generics given to objects and of generic changes: the demo
// catalogue with a model of two finish types (fronts, handles), a block finish type, a block
// of the test category with model and block finishes, and an empty scene around each test.
#pragma once

#include "finish_fixture.h"
#include "scene_test_util.h"

#include "engine/base/questions.h"
#include "engine/base/hooks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <cstring>
#include <string>
#include <vector>

namespace generictest {

using namespace finishtest;

constexpr int kIdYes = 6, kIdNo = 7;

class GenericScene : public DemoFinishes {
  protected:
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        white = ModelChoice("WHITE");
        ash = ModelChoice("ASH");
        oak = ModelChoice("OAK");
        h1 = ModelChoice("H1");
        h2 = ModelChoice("H2");
        fronts = ModelType("Fronts", {int16_t(white), int16_t(ash), int16_t(oak)}, 4);
        handles = ModelType("Handles", {int16_t(h1), int16_t(h2)}, 5);
        SetMode(true, fronts, 0x02);
        SetMode(true, handles, 0x02);
        model = Model("M1", 7, {int16_t(fronts), int16_t(handles)});
        model2 = Model("M2", 8, {int16_t(fronts)});
        red = BlockChoice("R");
        green = BlockChoice("V");
        colour = BlockType({int16_t(red), int16_t(green)});
        SetMode(false, colour, 0x02);
        block = Block(0, "BK", colour, 0, red);
        Element(block, "UNIT", 0, 600, 560, 720);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        s = NewTestScene();
        s->currentGeneric = -1; // a new scene has no generic
    }
    void TearDown() override {
        FreeTestScene(s);
        s = nullptr;
        orvex::ResetSceneLookupCaches();
        A10006(1);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        DemoFinishes::TearDown();
    }

    // The mode bits (0x02, 0x08) of a model or block finish type.
    void SetMode(bool modelSide, int type, uint8_t mode) {
        auto* opt = static_cast<OPTION*>(c_->UseList(modelSide ? 29 : 18)->UseItem(type));
        ASSERT_NE(opt, nullptr);
        opt->flags = uint8_t((opt->flags & ~0x0a) | mode);
    }

    // An object of the test block with model finishes (unchecked against prices) and block
    // finishes, every line unset.
    OBJECT Article(int withModel = -1) {
        OBJECT o = Object(block, 0);
        o.blockFlags = uint16_t((o.blockFlags & ~0x0200) | 0x0002 | 0x0040);
        o.model = int16_t(withModel);
        for (int i = 0; i < kObjectChoiceCount; ++i) {
            o.modelChoices[i] = -1;
            o.blockChoices[i] = -1;
        }
        o.generic = -1;
        o.heading = -1;
        o.parent = -1;
        o.host = -1;
        return o;
    }

    int Add(const OBJECT& o) { return AppendTestRecord(s, o, 1000); }
    OBJECT& At(int rank) { return *s->UseObject(rank); }
    int Generics() { return s->UseMember(kMemberGenerics)->count; }
    GENERIC Generic(int g) {
        GENERIC rec;
        std::memset(&rec, 0, sizeof rec);
        s->UseMember(kMemberGenerics)->GetItem(&rec, g, 0);
        return rec;
    }
    // A generic's model and its model and block choices.
    struct Lines {
        int16_t model = -1;
        std::vector<int16_t> modelTypes, modelChoices, blockTypes, blockChoices;
    };
    Lines GenericLines(int g) {
        Lines out;
        LSSHORT mo = Shorts(), mc = Shorts(), bo = Shorts(), bc = Shorts();
        EXPECT_EQ(s->GetGenericFinishes(g, &out.model, &mo, &mc, &bo, &bc), 1);
        out.modelTypes = Items(mo);
        out.modelChoices = Items(mc);
        out.blockTypes = Items(bo);
        out.blockChoices = Items(bc);
        for (LSSHORT* l : {&mo, &mc, &bo, &bc})
            l->Destroy();
        return out;
    }

    SCENE* s = nullptr;
    int white = -1, ash = -1, oak = -1, h1 = -1, h2 = -1, fronts = -1, handles = -1;
    int model = -1, model2 = -1;
    int red = -1, green = -1, colour = -1, block = -1;
};

} // namespace generictest
