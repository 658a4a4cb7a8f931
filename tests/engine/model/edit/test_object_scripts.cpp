// Object scripts: the script and the reference it replaced, the script block and its
// directives, setting a script and rebuilding the object on a block of the local catalogue
// copy that carries it, putting it back on its reference, and the object wizard runner with
// its allow-listed programs and libraries.
#include "../scene/demo_spool.h"
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"

#include "engine/catalog/catalog_cells.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_scripts.h"
#include "engine/model/scene/callparams.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_script.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/ui_driver.h"
#include "tests/support/object_wizard_double.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ui::EventKind;

const char kBaseScript[] = "CAISSON(TC=\"Meuble bas 1 porte\") !CAISSON !PLINTHE(Z=-100, H=100)";

std::string Text(const LSCHAR& l) {
    const char* p = static_cast<const char*>(l.UseItems());
    return p && l.count > 0 ? std::string(p, strnlen(p, size_t(l.count))) : std::string();
}

std::string Slot(const SCENE* s, int rank, int key) {
    int32_t n = 0;
    const char* p = static_cast<const char*>(s->UseObjectExtraData(rank, key, &n));
    return p && n > 0 ? std::string(p, strnlen(p, size_t(n))) : std::string();
}

void SetSlot(SCENE* s, int rank, int key, const std::string& text) {
    ASSERT_TRUE(s->SetObjectExtraData(rank, key, text.c_str(), int(text.size()) + 1));
}

OBJECT Article(const char* reference) {
    OBJECT o;
    EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
    o.host = o.parent = -1;
    return o;
}

// The block rank that holds a reference in a catalogue.
int BlockOf(const CATALOG* c, const char* reference, HFILE file = 0) {
    const int element = c->BSearchUserRef(reference, 0, -1, -1, nullptr, nullptr, file);
    return element < 0 ? -1 : c->UseVList(kCatListElements)->GetClusterRank(element, file);
}

void SetBlockScript(CATALOG* c, int block, const std::string& script) {
    LSCHAR text;
    text.Create(64, 1);
    ASSERT_TRUE(text.AddString(script.c_str()));
    ASSERT_TRUE(c->SetItemText(&text, kCatListBlocks, block, kCellScript));
    text.Destroy();
}

// ---------------------------------------------------------------------------------------
// Reading: the demo catalogue loaded whole, objects appended as records.

class ObjectScript : public DemoScene {
  protected:
    CATALOG* Demo() {
        int file = 0;
        return LCIUC1("DEMO", &file);
    }
    int AddArticle(const char* reference, uint16_t eltFlags = 0) {
        OBJECT o = Article(reference);
        o.eltFlags = uint16_t(o.eltFlags | eltFlags);
        return AppendTestRecord(s, o, 100);
    }
};

TEST_F(ObjectScript, TheScriptReferenceIsSlotNineElseTheObjectsOwn) {
    struct Case {
        const char* slot9; // null: no slot 9
        uint16_t eltFlags;
        const char* reference;
        int16_t flags;
    } cases[] = {
        {nullptr, kObjEltLeft, "MB1P045", 256},
        {nullptr, 0, "MB1P045", 0},
        {"MB2P090:512", kObjEltLeft, "MB2P090", 512},
        {"MB2P090:65535", 0, "MB2P090", -1},
        {"MB2P090", kObjEltRight, "MB1P045", 512}, // no ':': the object's own
        {":7", 0, "", 7},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:3", 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slot9 ? k.slot9 : "(none)");
        const int r = AddArticle("MB1P045", k.eltFlags);
        if (k.slot9) SetSlot(s, r, 9, k.slot9);
        char reference[33] = "junk";
        int16_t flags = 99;
        ASSERT_EQ(orvex::GetObjectScriptRef(s, r, reference, &flags), 1);
        EXPECT_STREQ(reference, k.reference);
        EXPECT_EQ(flags, k.flags);
    }
    // A system object, a rank out of range: no script reference.
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    char reference[33] = "";
    int16_t flags = 0;
    EXPECT_EQ(orvex::GetObjectScriptRef(s, wall, reference, &flags), 0);
    EXPECT_EQ(orvex::GetObjectScriptRef(s, s->GetObjectNb(), reference, &flags), 0);
    EXPECT_EQ(orvex::GetObjectScriptRef(s, 0, nullptr, &flags), 0);
}

TEST_F(ObjectScript, TheScriptBlockIsTheBlockOfTheScriptReference) {
    CATALOG* c = Demo();
    ASSERT_NE(c, nullptr);
    const int one = BlockOf(c, "MB1P045"), two = BlockOf(c, "MB2P090");
    ASSERT_GE(one, 0);
    ASSERT_GE(two, 0);
    ASSERT_NE(one, two);

    const int plain = AddArticle("MB1P045");
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, plain), one);
    const int moved = AddArticle("MB1P045");
    SetSlot(s, moved, 9, "MB2P090:0");
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, moved), two);
    // The handing of the flags is looked for: no left-hand MB2P090 in the demo catalogue.
    SetSlot(s, moved, 9, "MB2P090:256");
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, moved), -1);
    SetSlot(s, moved, 9, "NOSUCHREF:0");
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, moved), -1);
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, wall), -1);
    EXPECT_EQ(orvex::GetObjectScriptBlockRank(s, -1), -1);
}

TEST_F(ObjectScript, TheScriptIsTheObjectsOwnElseItsBlocks) {
    const int r = AddArticle("MB1P045");
    LSCHAR out;
    out.Create(16, 1);
    ASSERT_EQ(orvex::GetObjectScript(s, r, &out), 1);
    EXPECT_EQ(Text(out), kBaseScript);
    SetSlot(s, r, 8, "PLINTHE(H=120)");
    ASSERT_EQ(orvex::GetObjectScript(s, r, &out), 1);
    EXPECT_EQ(Text(out), "PLINTHE(H=120)");
    EXPECT_EQ(+out.count, 15) << "the text and its NUL";
    // An empty slot stands for the catalogue's script.
    SetSlot(s, r, 8, "");
    ASSERT_EQ(orvex::GetObjectScript(s, r, &out), 1);
    EXPECT_EQ(Text(out), kBaseScript);

    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::GetObjectScript(s, wall, &out), 0);
    EXPECT_EQ(orvex::SetObjectScript(s, wall, "PLINTHE()"), 0);
    EXPECT_EQ(orvex::GetObjectScript(s, r, nullptr), 0);
    out.Destroy();
}

TEST_F(ObjectScript, SettingTheStoredScriptAgainRebuildsNothing) {
    const int r = AddArticle("MB1P045");
    // The catalogue's own script, then the object's own one.
    EXPECT_EQ(orvex::SetObjectScript(s, r, kBaseScript), 1);
    EXPECT_FALSE(s->HasObjectExtraData(r, 8));
    SetSlot(s, r, 8, "PLINTHE(H=120)");
    const int32_t element = s->UseObject(r)->element;
    EXPECT_EQ(orvex::SetObjectScript(s, r, "PLINTHE(H=120)"), 1);
    EXPECT_EQ(s->GetObjectNb(), r + 1);
    EXPECT_EQ(+s->UseObject(r)->element, element);
    EXPECT_EQ(s->UseObject(r)->state & kObjDeleted, 0u);
    EXPECT_FALSE(s->HasObjectExtraData(r, 9));
    char local[kSpoolPathSize];
    ASSERT_TRUE(CATALOGSPOOL_GetLocalCopyPath("DEMO", local));
    EXPECT_FALSE(std::filesystem::exists(platform::HostPath(local))) << "no local copy written";
    EXPECT_EQ(orvex::SetObjectScript(s, r, nullptr), 0);
}

TEST_F(ObjectScript, DirectivesComeFromTheScriptBlockElseTheObjectsBlock) {
    CATALOG* c = Demo();
    ASSERT_NE(c, nullptr);
    const int one = BlockOf(c, "MB1P045"), two = BlockOf(c, "MB2P090");
    SetBlockScript(c, one, "CAISSON() @exe(\"one 1\")");
    SetBlockScript(c, two, "CAISSON() @exe(\"two 2\") @dll(\"kitwiz.dll\")");
    const int r = AddArticle("MB1P045");
    char text[64] = "junk";
    ASSERT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokExe, text, sizeof text), 1);
    EXPECT_STREQ(text, "one 1");
    EXPECT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokDll, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    SetSlot(s, r, 9, "MB2P090:0");
    ASSERT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokExe, text, sizeof text), 1);
    EXPECT_STREQ(text, "two 2");
    ASSERT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokDll, text, 4), 1);
    EXPECT_STREQ(text, "kit") << "cut to the buffer";
    // A script reference that finds nothing: the object's own block.
    SetSlot(s, r, 9, "NOSUCHREF:0");
    ASSERT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokExe, text, sizeof text), 1);
    EXPECT_STREQ(text, "one 1");
    EXPECT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokExe, text, 0), 0);
    EXPECT_EQ(orvex::GetObjectScriptDirectiveText(s, r, kTokExe, nullptr, 8), 0);
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::GetObjectScriptDirectiveText(s, wall, kTokExe, text, sizeof text), 0);
}

// ---------------------------------------------------------------------------------------
// The object wizard runner, with an engine INI that allows one program and one library.

class ObjectWizard : public ObjectScript {
  protected:
    void SetUp() override {
        ObjectScript::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("wizard");
        const std::string bin = folder_ + "/bin", engine = folder_ + "/engine";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(engine);
        for (const char* name : {"kitplan", "other"}) {
            testsupport::WriteHostFile(bin + "/" + name, "#!/bin/sh\n");
            std::filesystem::permissions(bin + "/" + name, std::filesystem::perms::owner_all);
        }
        testsupport::WriteHostFile(engine + "/libkitwiz.so", "x");
        const std::string ini = copy_.EngineIni();
        ASSERT_TRUE(WritePrivateProfileStringA("Wizards", "Programs", "kitplan", ini.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Wizards", "ProgramDir", bin.c_str(), ini.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringA("Wizards", "Allowed", "kitwiz.Wizard", ini.c_str()));
        orvex::SetEngineModuleFolder(engine.c_str());
        platform::ui::ClearEvents();
        c_ = Demo();
        ASSERT_NE(c_, nullptr);
        block_ = BlockOf(c_, "MB1P045");
        ASSERT_GE(block_, 0);
    }
    void TearDown() override {
        orvex::SetEngineModuleFolder(nullptr);
        platform::ui::ClearEvents();
        ObjectScript::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
    CATALOG* c_ = nullptr;
    int block_ = -1;
    ObjectWizardDouble launcher_;
};

TEST_F(ObjectWizard, AProgramGetsItsArgumentsAsAVector) {
    // "@exe" comes before "@dll"; the markers are filled as for a link (%b: the block code).
    SetBlockScript(c_, block_, "CAISSON() @dll(\"kitwiz.dll\") @exe(\"kitplan %b -x\")");
    const int r = AddArticle("MB1P045", kObjEltLeft);
    const OBJECT o = *s->UseObject(r);
    EXPECT_EQ(orvex::RunObjectWizard(s, r, 42, 7), 1);
    ASSERT_EQ(launcher_.requests.size(), 1u);
    const OBJECTWIZARDREQUEST& q = launcher_.requests[0];
    EXPECT_EQ(q.kind, kTokExe);
    EXPECT_EQ(std::filesystem::path(q.path).filename(), "kitplan");
    EXPECT_TRUE(std::filesystem::path(q.path).is_absolute());
    EXPECT_EQ(q.arguments, (std::vector<std::string>{
                               "BAS1P", "-x", std::to_string(o.id), std::to_string(o.size.x),
                               std::to_string(o.size.y), std::to_string(o.size.z), "1"}));
    EXPECT_EQ(q.objectId, +o.id);
    EXPECT_EQ(q.window, HWND(42));

    // The handing: right 2, none 0; the launcher's answer is the result.
    const int right = AddArticle("MB1P045", kObjEltRight);
    const int none = AddArticle("MB1P045");
    launcher_.QueueResult(0);
    EXPECT_EQ(orvex::RunObjectWizardCall(s, right, 0, 0), 0);
    EXPECT_EQ(orvex::RunObjectWizardCall(s, none, 0, 0), 1);
    ASSERT_EQ(launcher_.requests.size(), 3u);
    EXPECT_EQ(launcher_.requests[1].arguments.back(), "2");
    EXPECT_EQ(launcher_.requests[2].arguments.back(), "0");
    EXPECT_EQ(platform::ui::LastEvent(EventKind::MessageBox), nullptr);
}

TEST_F(ObjectWizard, ALibraryIsCalledAsTheObjectWizard) {
    SetBlockScript(c_, block_, "CAISSON() @dll(\"kitwiz.dll\")");
    const int r = AddArticle("MB1P045");
    launcher_.QueueResult(7);
    EXPECT_EQ(orvex::RunObjectWizard(s, r, 9, 0), 7);
    ASSERT_EQ(launcher_.requests.size(), 1u);
    const OBJECTWIZARDREQUEST& q = launcher_.requests[0];
    EXPECT_EQ(q.kind, kTokDll);
    EXPECT_EQ(std::filesystem::path(q.path).filename(), "libkitwiz.so");
    EXPECT_TRUE(q.arguments.empty());
    EXPECT_EQ(q.objectId, +s->UseObject(r)->id);
    EXPECT_EQ(q.window, HWND(9));
}

TEST_F(ObjectWizard, WhatRunsNothing) {
    struct Case {
        const char* script;
        int testOnly;
        int result;
        bool box; // a refusal is shown
    } cases[] = {
        {"CAISSON() @wizard(\"KitWiz\") @exe(\"kitplan\")", 0, 1, false},
        {"CAISSON() @exe(\"kitplan\")", 1, 1, false},
        {"CAISSON() @dll(\"kitwiz.dll\")", 1, 1, false},
        {"CAISSON()", 0, 0, false},
        {"CAISSON()", 1, 0, false},
        {"CAISSON() @exe(\"other\")", 0, 0, true},          // not on the allow-list
        {"CAISSON() @exe(\"bin\\\\kitplan\")", 0, 0, true}, // a folder
        {"CAISSON() @exe(\"kitplan;other\")", 0, 0, true},
        {"CAISSON() @dll(\"other.dll\")", 0, 0, true},
    };
    const int r = AddArticle("MB1P045");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        platform::ui::ClearEvents();
        SetBlockScript(c_, block_, k.script);
        EXPECT_EQ(orvex::RunObjectWizardCall(s, r, 0, k.testOnly), k.result);
        EXPECT_TRUE(launcher_.requests.empty());
        EXPECT_EQ(platform::ui::LastEvent(EventKind::MessageBox) != nullptr, k.box);
    }
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::RunObjectWizard(s, wall, 0, 0), 0);
    EXPECT_EQ(orvex::RunObjectWizard(s, -1, 0, 0), 0);
    EXPECT_TRUE(launcher_.requests.empty());
}

// Without a session layer the program is started for real, with its arguments as a vector:
// the words of the directive reach it whole, nothing of them is read by a shell.
TEST_F(ObjectWizard, TheDefaultLauncherStartsTheProgramItself) {
    ObjectWizardLauncher* installed = SCENE_SetObjectWizardLauncher(nullptr);
    const std::string program = folder_ + "/bin/kitplan";
    const std::string out = folder_ + "/bin/args.txt";
    testsupport::WriteHostFile(program,
                               "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                               "printf '%s|' \"$@\" > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    SetBlockScript(c_, block_, "CAISSON() @exe(\"kitplan $HOME;touch`x`\")");
    const int r = AddArticle("MB1P045", kObjEltRight);
    const OBJECT o = *s->UseObject(r);
    EXPECT_EQ(orvex::RunObjectWizard(s, r, 0, 0), 1);
    bool written = false;
    for (int i = 0; i < 500 && !written; ++i) {
        written = std::filesystem::exists(out);
        if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(testsupport::ReadHostFile(out),
              "$HOME;touch`x`|" + std::to_string(o.id) + "|" + std::to_string(o.size.x) + "|" +
                  std::to_string(o.size.y) + "|" + std::to_string(o.size.z) + "|2|");
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/bin/x"));

    // A library that cannot be loaded answers 0.
    SetBlockScript(c_, block_, "CAISSON() @dll(\"kitwiz.dll\")");
    EXPECT_EQ(orvex::RunObjectWizard(s, r, 0, 0), 0);
    SCENE_SetObjectWizardLauncher(installed);
    EXPECT_TRUE(launcher_.requests.empty());
}

// A real wizard library of the engine's folder: its object "<title>.Wizard" is called with the
// handle of a call block made for that call alone, and the answer is whether it was called,
// whatever the wizard answered.
TEST_F(ObjectWizard, TheDefaultLauncherCallsTheLibraryWithACallBlock) {
    ObjectWizardLauncher* installed = SCENE_SetObjectWizardLauncher(nullptr);
    const std::string library = folder_ + "/engine/libtestserver.so";
    std::filesystem::copy_file(ORVEX_TESTSERVER, library);
    ASSERT_TRUE(WritePrivateProfileStringA("Wizards", "Allowed", "testserver.Wizard",
                                           copy_.EngineIni().c_str()));
    SetBlockScript(c_, block_, "CAISSON() @dll(\"testserver.dll\")");
    const int r = AddArticle("MB1P045");
    const size_t live = CALLBLOCK_LiveCount();
    EXPECT_EQ(orvex::RunObjectWizard(s, r, 0, 0), 1)
        << "called: the wizard's own answer is not looked at";
    EXPECT_EQ(CALLBLOCK_LiveCount(), live) << "the block died with the call";
    const auto* box = platform::ui::LastEvent(EventKind::MessageBox);
    EXPECT_EQ(box, nullptr) << box->caption << ": " << box->text;
    SCENE_SetObjectWizardLauncher(installed);
    EXPECT_TRUE(launcher_.requests.empty());
}

// ---------------------------------------------------------------------------------------
// Rebuilding: the demo catalogue read from its file, so that the objects see the local copy
// that a new script block is written to (inside the test's private installation).

class ScriptRebuild : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        platform::ui::ClearEvents();
        DemoSpool::TearDown();
    }
    // Places an article with its constituents; the rank of the article.
    int Put(const char* reference, int32_t x) {
        OBJECT o = Article(reference);
        o.pos.x = x;
        const int before = s->GetObjectNb();
        EXPECT_GT(orvex::PutObjectWithHost(s, &o, -1, -1, 1, -1), 0) << reference;
        return before;
    }
    std::string LocalCopy() const {
        char local[kSpoolPathSize];
        return CATALOGSPOOL_GetLocalCopyPath("DEMO", local) ? platform::HostPath(local)
                                                            : std::string();
    }
    int Blocks() {
        int file = 0;
        CATALOG* c = LCUCS1("DEMO", &file);
        return c ? c->UseList(kCatListBlocks)->count : -1;
    }
    SCENE* s = nullptr;
};

TEST_F(ScriptRebuild, ANewScriptMovesTheObjectToABlockOfTheLocalCopy) {
    const int r = Put("MB1P045", 0);
    const OBJECT old = *s->UseObject(r);
    const int blocks = Blocks();
    const int ownBlock = orvex::GetObjectScriptBlockRank(s, r);
    ASSERT_GE(ownBlock, 0);
    const std::string script = "CAISSON(TC=\"Mon meuble\") !CAISSON";
    ASSERT_EQ(orvex::SetObjectScript(s, r, script.c_str()), 1);

    EXPECT_TRUE(std::filesystem::exists(LocalCopy()));
    EXPECT_EQ(Blocks(), blocks + 1) << "one script block added";
    // The old object stays deleted for undo; the new one takes its id and keeps the script.
    EXPECT_TRUE(s->UseObject(r)->state & kObjDeleted);
    const int n = s->GetObjectRankFromId(old.id);
    ASSERT_GT(n, r);
    const OBJECT& now = *s->UseObject(n);
    EXPECT_EQ(Slot(s, n, 8), script);
    EXPECT_EQ(Slot(s, n, 9), "MB1P045:0");
    EXPECT_EQ(+now.pos.x, +old.pos.x);
    EXPECT_EQ(+now.size.x, +old.size.x);
    LSCHAR out;
    out.Create(16, 1);
    ASSERT_EQ(orvex::GetObjectScript(s, n, &out), 1);
    EXPECT_EQ(Text(out), script);
    out.Destroy();
    // Its block is the script block; its script reference still finds the catalogue block.
    int file = 0;
    CATALOG* c = LCUCS1("DEMO", &file);
    ASSERT_NE(c, nullptr);
    LSCHAR blockScript;
    blockScript.Create(16, 1);
    ASSERT_TRUE(c->GetItemText(&blockScript, kCatListBlocks, now.block, kCellScript, file));
    EXPECT_EQ(Text(blockScript), script);
    blockScript.Destroy();
    EXPECT_NE(+now.block, orvex::GetObjectScriptBlockRank(s, n));

    // A second object with the same script goes to the same block, none is added.
    const int second = Put("MB1P045", 1000);
    ASSERT_EQ(orvex::SetObjectScript(s, second, script.c_str()), 1);
    EXPECT_EQ(Blocks(), blocks + 1);
    // The deleted object keeps the complement of the id its successor took.
    const int secondNow = s->GetObjectRankFromId(~s->UseObject(second)->id);
    ASSERT_GE(secondNow, 0);
    EXPECT_EQ(+s->UseObject(secondNow)->element, +s->UseObject(n)->element);
}

TEST_F(ScriptRebuild, ReapplyingPutsTheObjectBackOnItsScriptBlockInPlace) {
    const int r = Put("MB1P045", 0);
    const int32_t id = s->UseObject(r)->id;
    const std::string script = "CAISSON(TC=\"Autre\") !CAISSON";
    ASSERT_EQ(orvex::SetObjectScript(s, r, script.c_str()), 1);
    const int n = s->GetObjectRankFromId(id);
    ASSERT_GE(n, 0);
    const int32_t scriptElement = s->UseObject(n)->element;
    const int count = s->GetObjectNb();
    // Moved back to its catalogue reference, as when the script block was lost ...
    ASSERT_EQ(s->UseObject(n)->SetElementByReference("MB1P045", 0, 1), 1);
    ASSERT_NE(+s->UseObject(n)->element, scriptElement);
    // ... and put back on the script block without a new object.
    EXPECT_EQ(orvex::ReapplyObjectScript(s, n), 1);
    EXPECT_EQ(+s->UseObject(n)->element, scriptElement);
    EXPECT_EQ(s->GetObjectNb(), count);
    EXPECT_EQ(+s->UseObject(n)->id, id);

    // A script reference no longer in the catalogue: nothing moves.
    SetSlot(s, n, 9, "NOSUCHREF:0");
    EXPECT_EQ(orvex::ReapplyObjectScript(s, n), 0);
    EXPECT_EQ(+s->UseObject(n)->element, scriptElement);
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::ReapplyObjectScript(s, wall), 0);
}

// A session that keeps its catalogues in the spool's list (read whole) sees the script block
// too: the list's copy is read again when the block is added.
TEST_F(ScriptRebuild, ACatalogueKeptInTheSpoolServesTheNewScriptBlock) {
    CATALOG* demo = LoadWhole("DEMO");
    ASSERT_NE(demo, nullptr);
    const int blocks = demo->UseList(kCatListBlocks)->count;
    const int r = Put("MB1P045", 0);
    const int32_t id = s->UseObject(r)->id;
    const std::string script = "CAISSON(TC=\"Gardee\") !CAISSON";
    ASSERT_EQ(orvex::SetObjectScript(s, r, script.c_str()), 1);
    const int n = s->GetObjectRankFromId(id);
    ASSERT_GT(n, r);
    int file = 0;
    CATALOG* c = LCUCS1("DEMO", &file);
    ASSERT_EQ(c, demo) << "still the list's entry";
    EXPECT_EQ(file, 0);
    EXPECT_EQ(c->UseList(kCatListBlocks)->count, blocks + 1);
    LSCHAR blockScript;
    blockScript.Create(16, 1);
    ASSERT_TRUE(
        c->GetItemText(&blockScript, kCatListBlocks, s->UseObject(n)->block, kCellScript, file));
    EXPECT_EQ(Text(blockScript), script);
    blockScript.Destroy();
}

// When no block can be found or added for the script, the rebuild fails and says so; the
// object keeps its former script.
TEST_F(ScriptRebuild, NoElementForTheScriptIsAFailure) {
    const int r = Put("MB1P045", 0);
    SetSlot(s, r, 8, "PLINTHE(H=1)");
    // An element rank the catalogue does not hold: no block can be copied for it.
    s->UseObject(r)->element = 99999;
    const int count = s->GetObjectNb();
    EXPECT_EQ(orvex::RebuildObjectFromScript(s, r, 0), 0);
    EXPECT_EQ(orvex::RebuildObjectFromScript(s, r, 1), 0);
    EXPECT_EQ(orvex::SetObjectScript(s, r, "PLINTHE(H=2)"), 0);
    EXPECT_EQ(Slot(s, r, 8), "PLINTHE(H=1)") << "the former script stays";
    EXPECT_EQ(s->GetObjectNb(), count);
    EXPECT_FALSE(s->UseObject(r)->state & kObjDeleted);
    EXPECT_EQ(+s->UseObject(r)->element, 99999);
    // Without a former script the slot is taken away again.
    s->SetObjectExtraData(r, 8, "", 0);
    EXPECT_EQ(orvex::SetObjectScript(s, r, "PLINTHE(H=2)"), 0);
    EXPECT_FALSE(s->HasObjectExtraData(r, 8));
    // An object without a script of its own stands on its block already.
    EXPECT_EQ(orvex::RebuildObjectFromScript(s, r, 0), 1);
    const int wall = AppendTestRecord(s, SystemTestObject(OBJTYPE_WALL, 0, 0, 1000, 200), 100);
    EXPECT_EQ(orvex::RebuildObjectFromScript(s, wall, 0), 0);
}

} // namespace
