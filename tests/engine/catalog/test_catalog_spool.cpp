// The catalogue spool: paths, local copies, the current slot, preloading and the session's
// catalogue.
#include "test_catalog_support.h"

#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/catalog/catalog_list.h"
#include "tests/engine/base/test_box_support.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cattest;

namespace {

// Saves small catalogues into a folder made for the test and checks which path or record the spool
// yields for a name. SetUp restarts the spool, points it at the folder through an INI file and
// then notes the subfolder that holds local copies. Write gives a catalogue a title, so a test can
// tell from the record's name which file was served. The spool is shared state that outlives a
// test, so it is reset both before and after. A look-up also returns a handle: 0 for a preloaded
// record, positive for one opened on its file.
class CatalogSpool : public ::testing::Test {
  protected:
    void SetUp() override {
        boxtest::StartRecordingBoxes();
        ResetSpool();
        folder_ = testsupport::MakeTestFolder("spool");
        UseCatalogueFolder(folder_);
        sub_ = CATALOGSPOOL_Use()->subfolder;
    }
    void TearDown() override {
        ResetSpool();
        orvex::SetMessageBoxHook(nullptr);
    }
    std::string Dir() const { return CTUP1(); }
    // `where` goes between folder and name without a separator, so callers end it with a
    // backslash. The ASSERT leaves Write alone, not the calling test.
    void Write(const std::string& name, const char* title, const std::string& where = "") {
        CatalogPtr c = NewCatalogue();
        std::strcpy(c->name, title);
        std::string path = Dir() + where + name;
        ASSERT_EQ(c->Save(path.c_str()), 1) << path;
    }
    std::string folder_, sub_;
};

TEST_F(CatalogSpool, Paths) {
    char path[260];
    ASSERT_EQ(CATALOGSPOOL_GetCatalogPath("abc", path), 1);
    EXPECT_EQ(std::string(path), Dir() + "abc.cat");
    // A name that already has a dot keeps its own extension, so ".cat" is not appended.
    ASSERT_EQ(CATALOGSPOOL_GetCatalogPath("a.b", path), 1);
    EXPECT_EQ(std::string(path), Dir() + "a.b");
    ASSERT_EQ(CATALOGSPOOL_GetCatalogPath("C:\\x\\y", path), 1);
    EXPECT_STREQ(path, "C:\\x\\y");
    ASSERT_EQ(CATALOGSPOOL_GetCatalogPath("\\\\srv\\y", path), 1);
    EXPECT_STREQ(path, "\\\\srv\\y");
    ASSERT_EQ(CATALOGSPOOL_GetLocalCopyPath("abc", path), 1);
    EXPECT_EQ(std::string(path), Dir() + sub_ + "\\abc.cat");
    EXPECT_EQ(sub_.size(), 8u);
    // 300 characters cannot fit the 260-byte path buffer, so the call has to refuse instead of
    // cutting the name.
    const std::string tooLong(300, 'a');
    for (const char* bad : {"..\\abc", "x\\y", "a/b", "", tooLong.c_str()})
        EXPECT_EQ(CATALOGSPOOL_GetCatalogPath(bad, path), 0) << bad;
    EXPECT_EQ(CATALOGSPOOL_CatalogExists("abc"), 0);
    Write("abc.cat", "abc");
    EXPECT_EQ(CATALOGSPOOL_CatalogExists("abc"), 1);
}

TEST_F(CatalogSpool, LocalCopyRules) {
    Write("k.cat", "installed");
    Write("k.cat", "copy", sub_ + "\\");
    char installed[260], local[260], path[260];
    CATALOGSPOOL_GetCatalogPath("k", installed);
    CATALOGSPOOL_GetLocalCopyPath("k", local);
    // Copying the installed file's time onto the copy makes an exact tie, which two saves in a row
    // would not guarantee.
    FILETIME t;
    ASSERT_TRUE(FILE_GetUpdatingDate(installed, &t));
    ASSERT_TRUE(FILE_SetUpdatingDate(local, &t));
    CATALOGSPOOL_ResolveCatalogPath("k", path);
    EXPECT_STREQ(path, local) << "a tie goes to the copy";
    // An older copy loses.
    FILETIME older = t;
    // One unit of the high half is 2^32 steps of 100 ns, about seven minutes, so the copy is
    // clearly older.
    older.dwHighDateTime -= 1;
    ASSERT_TRUE(FILE_SetUpdatingDate(local, &older));
    CATALOGSPOOL_ResolveCatalogPath("k", path);
    EXPECT_STREQ(path, installed);
    // A copy without its installed file is ignored.
    Write("orphan.cat", "orphan", sub_ + "\\");
    CATALOGSPOOL_ResolveCatalogPath("orphan", path);
    EXPECT_EQ(std::string(path), Dir() + "orphan.cat");
}

TEST_F(CatalogSpool, CurrentSlot) {
    Write("one.cat", "one");
    Write("two.cat", "two");
    int h = 0;
    CATALOG* a = LCIUC1("one", &h);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(h, 0);
    EXPECT_STREQ(a->name, "one");
    int h2 = 0;
    EXPECT_EQ(LCIUC1("ONE", &h2), a);
    EXPECT_EQ(h2, h);
    char current[260];
    EXPECT_EQ(std::string(LCGCCN1(current)), Dir() + "one.cat");
    // Loading "two" refills the slot in place: the pointer got for "one" stays the same but now
    // shows the other catalogue.
    CATALOG* b = LCIUC1("two", &h2);
    EXPECT_EQ(b, a) << "one slot for catalogues opened on their files";
    EXPECT_STREQ(a->name, "two");
    // A missing catalogue: nothing current, one box unless silent.
    boxtest::Boxes().clear();
    EXPECT_EQ(LCUCS1("absent", &h), nullptr);
    EXPECT_TRUE(boxtest::Boxes().empty());
    EXPECT_EQ(CATALOGSPOOL_GetCurrent(), nullptr);
    EXPECT_EQ(LCIUC1("absent", nullptr), nullptr);
    EXPECT_EQ(boxtest::Boxes().size(), 1u);
    // The call returns the previous setting, hence 0 and then 1; the second call also puts the
    // setting back.
    EXPECT_EQ(LCSSM1(1), 0);
    EXPECT_EQ(LCSSM1(0), 1);
    CATALOGSPOOL_CloseCurrentOne();
    EXPECT_EQ(CATALOGSPOOL_GetCurrent(), nullptr);
}

TEST_F(CatalogSpool, CataloguesAreServedOnlyByNameInTheFolder) {
    Write("N.cat", "N");
    int h = 0;
    ASSERT_NE(LCIUC1("N", &h), nullptr);
    // The slot is emptied so that an open N cannot answer the refused names below.
    CATALOGSPOOL_CloseCurrentOne();
    // Names kept in scene files may not point at another folder, even at this one.
    const std::string full = Dir() + "N.cat";
    for (const char* bad : {full.c_str(), "..\\N", "sub\\N", "\\\\srv\\N", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(LCIUC1(bad, &h), nullptr);
        EXPECT_EQ(LCUCS1(bad, &h), nullptr);
        // A refused look-up also clears the handle, so a caller cannot go on with the one from an
        // earlier success.
        EXPECT_EQ(h, 0);
    }
}

TEST_F(CatalogSpool, PreloadAndSession) {
    Write("A.cat", "A");
    Write("S.cat", "S");
    LSCATINFO list;
    list.Create(9, int(sizeof(CATINFO)));
    CATINFO info{};
    std::strcpy(info.fileName, "A");
    list.AddItem(&info);
    std::strcpy(info.fileName, "nothere");
    list.AddItem(&info);
    // An entry without a file does not make the preload fail, and preloading the same list again
    // is accepted.
    EXPECT_EQ(list.PreloadInSpool(), 1);
    EXPECT_EQ(list.PreloadInSpool(), 1);
    // Starting at -1 shows that the look-up itself writes the 0 of a preloaded catalogue.
    int h = -1;
    CATALOG* a = LCIUC1("a", &h);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(CATALOG_IsAlive(a), 1);
    // The session's catalogue S is handed out for its name in any case and with extension.
    CatalogPtr s = Blank();
    ASSERT_EQ(D2003(s.get(), (Dir() + "S.cat").c_str()), 1);
    SESSIONCATALOG::Set(s.get(), "S");
    EXPECT_EQ(LCIUC1("s.CAT", &h), s.get());
    EXPECT_EQ(LCIUC1("s.CAT", &h), s.get());
    // The session frees S: the spool must not hand it out any more.
    SESSIONCATALOG::Clear();
    s.reset();
    CATALOG* again = LCIUC1("s.CAT", &h);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(h, 0) << "the file, opened on demand";
    EXPECT_EQ(again, &CATALOGSPOOL_Use()->fileOpened);
    // Switching serving off while the session's catalogue is current also lets it go.
    CatalogPtr s2 = Blank();
    ASSERT_EQ(D2003(s2.get(), (Dir() + "S.cat").c_str()), 1);
    SESSIONCATALOG::Set(s2.get(), "S");
    EXPECT_EQ(LCIUC1("S", &h), s2.get());
    EXPECT_EQ(SESSIONCATALOG::SetServed(0), 1);
    // s2 is still alive here, so a different pointer means a different record and not a reused
    // address.
    EXPECT_NE(LCIUC1("S", &h), s2.get());
    SESSIONCATALOG::Clear();
    list.Destroy();
}

TEST_F(CatalogSpool, SessionLosesToALocalCopyUnlessAsked) {
    Write("L.cat", "installed");
    Write("L.cat", "copy", sub_ + "\\");
    CatalogPtr s = NewCatalogue();
    SESSIONCATALOG::Set(s.get(), "L");
    int h = 0;
    CATALOG* c = LCIUC1("L", &h);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, s.get());
    EXPECT_STREQ(c->name, "copy");
    // The local copy is current at this point, so the changed preference must also override the
    // slot already filled for the same name.
    SESSIONCATALOG::SetServedOverLocalCopies(1);
    EXPECT_EQ(LCIUC1("L", &h), s.get());
    SESSIONCATALOG::Clear();
}

TEST_F(CatalogSpool, FolderSetTwiceKeepsTheFirstSubfolder) {
    std::string second = testsupport::MakeTestFolder("spool2");
    UseCatalogueFolder(second);
    EXPECT_EQ(std::string(CATALOGSPOOL_Use()->subfolder), sub_);
    EXPECT_EQ(std::string(CTUP1()), second + "\\");
    EXPECT_FALSE(std::filesystem::exists(second + "/" + sub_));
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + sub_));
}

TEST_F(CatalogSpool, EntriesOpenedOnTheirFiles) {
    Write("F.cat", "F");
    EXPECT_EQ(CATALOGSPOOL::AddCatalog("F", 0), 1);
    EXPECT_EQ(CATALOGSPOOL::AddCatalog("missing", 0), 0);
    EXPECT_EQ(CATALOGSPOOL::AddCatalog("..\\F", 1), 0);
    int h = 0;
    CATALOG* f = LCIUC1("f", &h);
    ASSERT_NE(f, nullptr);
    EXPECT_GT(h, 0);
    // An added entry has a record of its own, although it is opened on its file like the shared
    // slot.
    EXPECT_NE(f, &CATALOGSPOOL_Use()->fileOpened);
    // The file slot takes its dictionary's language.
    EXPECT_EQ(CATALOGSPOOL_SetDicoLanguage(3), 0);
    Write("G.cat", "G");
    // G was not added as an entry, so it lands in the shared file slot, which the language call
    // needs.
    ASSERT_NE(LCIUC1("G", &h), nullptr);
    EXPECT_EQ(CATALOGSPOOL_SetDicoLanguage(3), 1);
    EXPECT_EQ(+CATALOGSPOOL_Use()->fileOpened.dico.curLang, 3);
}

TEST_F(CatalogSpool, UserCatalogue) {
    // Without a catalogue to read, the rank passed in comes back unchanged.
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("absent", 7, "x"), 7);
    CatalogPtr c = NewCatalogue();
    uint8_t category[35] = {};
    c->UseList(kCatListCategories)->AddItem(category);
    uint8_t block[128] = {};
    c->UseVList(kCatListBlocks)->AddCluster(block, 1);
    // Six bytes: "d" and its NUL for the description, then "run" and the literal's own NUL for the
    // script.
    c->UseVList(kCatListBlockTexts)->AddCluster("d\0run", 6);
    uint8_t elements[2][64] = {};
    int16_t dims[3] = {600, 560, 720};
    std::memcpy(elements[1] + 34, dims, sizeof dims);
    c->UseVList(kCatListElements)->AddCluster(elements, 2);
    ASSERT_EQ(c->Save((Dir() + "U.cat").c_str()), 1);
    // The block's script is already "run", so element 1 is found; the count of 2 below shows that
    // none was added.
    EXPECT_EQ(CATALOGSPOOL_FindOrAddScriptElement("U", 1, "run"), 1);
    CATALOG* user = CATALOGSPOOL_GetUserCatalogue("U");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(+user->UseVList(kCatListElements)->items.count, 2);
    // Reread only when the name or the file's write time changes: the record is reused.
    user->UseVList(kCatListElements)->items.count = 1;
    EXPECT_EQ(CATALOGSPOOL_GetUserCatalogue("U"), user);
    EXPECT_EQ(+user->UseVList(kCatListElements)->items.count, 1);
    user->UseVList(kCatListElements)->items.count = 2;
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/" + sub_ + "/U.cat"));
    EXPECT_EQ(CATALOGSPOOL_GetUserCatalogue("..\\U"), nullptr);
    EXPECT_EQ(CATALOGSPOOL_GetUserCatalogue(std::string(40, 'u').c_str()), nullptr);
}

} // namespace
