// Finish configurations as texts: identifiers and positions, the editing of one line, code
// texts read against a block and written back, names, heads and chain numbers of finish
// types, prices by reference, and damaged texts.
#include "catalog_blocks_build.h"
#include "test_catalog_finish_builder.h"

#include "engine/catalog/catalog_finish.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_variant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Two models coded M1 (groups 0 and 2), model finish types Façade (F1, F2) and Poignée (P1),
// where F2 opens the extra line Verre (G1); block finish type Couleur (R, V), configurable.
class Finishes : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        FinishBuilder f{c()};
        f1_ = f.ModelChoice("F1", {}, false, -1, 0, "Chêne");
        // Verre is created empty because F2 needs its rank as an extra line; its only finish G1 is
        // put into its cluster further down.
        glass_ = f.ModelType("Verre", 0, 0, {});
        f2_ = f.ModelChoice("F2", {int16_t(glass_)}, false, -1, 0, "Hêtre");
        p1_ = f.ModelChoice("P1", {}, false, -1, 0, "Bouton");
        g1_ = f.ModelChoice("G1", {}, false, -1, 0, "Clair");
        front_ = f.ModelType("Façade", 0, 0, {int16_t(f1_), int16_t(f2_)});
        handle_ = f.ModelType("Poignée@2", 0, 0, {int16_t(p1_)});
        ASSERT_TRUE(c()->UseVList(kCatListModelFinishTypeChoices)->PutCluster(&g1_, 1, glass_));
        // The two models share the code M1 and differ by group: their code texts are "M1" for
        // group 0 and "M1_2" for group 2.
        f.Model("M1", {int16_t(front_), int16_t(handle_)}, 0, "Modèle un");
        f.Model("M1", {int16_t(front_)}, 2, "Modèle deux");
        red_ = f.BlockChoice("R", {}, 0x100, -1, "Rouge");
        green_ = f.BlockChoice("V", {}, 0x100, -1, "Vert");
        colour_ = f.BlockType("Couleur", 0, FTF_GENERIC, {int16_t(red_), int16_t(green_)});
    }
    // Edits a configuration held in two texts.
    struct Texts {
        // Two comma-separated lists running in parallel: entry n of types is the finish type of
        // line n, and entry n of positions the chosen place among its finishes, or -1 when unset.
        std::string types, positions;
    };
    // ModifyFinishesConfig edits its two buffers in place, so the texts are copied into buffers of
    // full size first. The caller's Texts stay as they were, which lets a test try several edits
    // from one state. Line -1 with position -1 chooses nothing and only fills in what is missing.
    Texts Modify(Texts in, int line, int position) {
        std::vector<char> t(kFinishTextSize), p(kFinishTextSize);
        std::snprintf(t.data(), t.size(), "%s", in.types.c_str());
        std::snprintf(p.data(), p.size(), "%s", in.positions.c_str());
        EXPECT_EQ(c()->ModifyFinishesConfig(t.data(), p.data(), line, position, 0), 1);
        return {t.data(), p.data()};
    }
    int16_t f1_ = 0, f2_ = 0, p1_ = 0, g1_ = 0, front_ = 0, handle_ = 0, glass_ = 0;
    int16_t red_ = 0, green_ = 0, colour_ = 0;
};

// An identifier is a rank plus the offset of its kind: Id(1, 1) is 10001 and Id(2, 0) is 20000,
// while kind 0, the models, has no offset. Rank -1 stands for no finish and gives a different
// number for each kind, 9999 for model finishes and 19999 for block finishes.
int Id(int kind, int rank) {
    return rank + (kind == 1 ? kOptionIdModelOffset : kind == 2 ? kOptionIdBlockOffset : 0);
}

TEST_F(Finishes, IdentifiersAndPositionsTurnIntoEachOther) {
    struct Case {
        int type, n, id;
    };
    const Case cases[] = {
        {-1, 0, 0},
        {-1, 1, 1},
        {-1, 2, -1}, // two models
        {Id(1, front_), 0, Id(1, f1_)},
        {Id(1, front_), 1, Id(1, f2_)},
        {Id(1, front_), 2, Id(1, -1)},
        {Id(1, front_), -1, Id(1, -1)},
        {Id(1, 99), 0, Id(1, -1)},
        {Id(2, colour_), 1, Id(2, green_)},
        {Id(2, colour_), 5, Id(2, -1)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c()->GetFinishIdAt(k.type, k.n, 0), k.id) << k.type << " " << k.n;
        // The way back gives n again, except where the identifier is the "none" of its kind. For
        // example the front has two finishes, so n = 2 gives 9999, and 9999 gives position -1. The
        // comparison k.type >= 10000 serves as kind 1 or 0.
        const int expected =
            k.n >= 0 && k.id != Id(k.type >= 20000 ? 2 : k.type >= 10000, -1) ? k.n : -1;
        EXPECT_EQ(c()->GetFinishPosition(k.type, k.id, 0), expected) << k.type << " " << k.n;
    }
    // Both R and F1 have rank 0 in their own lists, so only the offset keeps R from being taken
    // for the first finish of the front.
    EXPECT_EQ(c()->GetFinishPosition(Id(1, front_), Id(2, red_), 0), -1) << "another kind";
}

TEST_F(Finishes, ConfigurationTextsAreReadWrittenAndSplit) {
    ShortList types, finishes;
    ASSERT_EQ(c()->ReadFinishesConfig(&types, &finishes, "-1,10001,20000", "1,1,7", 0), 1);
    EXPECT_EQ(Shorts(types), (std::vector<int>{-1, Id(1, front_), Id(2, colour_)}));
    // Couleur has two finishes, so position 7 gives its "none" identifier, which is written back
    // as -1 and not as 7.
    EXPECT_EQ(Shorts(finishes), (std::vector<int>{1, Id(1, f2_), Id(2, -1)}));
    char t[kFinishTextSize], p[kFinishTextSize];
    ASSERT_EQ(c()->WriteFinishesConfig(&types, &finishes, t, p, 0), 1);
    EXPECT_STREQ(t, "-1,10001,20000");
    EXPECT_STREQ(p, "1,1,-1");
    // Missing positions read as unset lines.
    ASSERT_EQ(c()->ReadFinishesConfig(&types, &finishes, "10001,10001", "0", 0), 1);
    EXPECT_EQ(Shorts(finishes), (std::vector<int>{Id(1, f1_), Id(1, -1)}));

    // Starts at a value that is no model here, so the check below shows that the call wrote it.
    int16_t model = 9;
    ShortList mt, mf, bt, bf;
    ASSERT_EQ(c()->ParseFinishesConfig(&model, &mt, &mf, &bt, &bf, "-1,10001,20000", "1,0,1", 0),
              1);
    EXPECT_EQ(model, 1);
    // The parts hold plain ranks without the offsets: front_ is 1 here where the text has 10001.
    // The writer has to add the offsets again to give the same text back.
    EXPECT_EQ(Shorts(mt), (std::vector<int>{front_}));
    EXPECT_EQ(Shorts(mf), (std::vector<int>{f1_}));
    EXPECT_EQ(Shorts(bt), (std::vector<int>{colour_}));
    EXPECT_EQ(Shorts(bf), (std::vector<int>{green_}));
    ASSERT_EQ(c()->WriteFinishesConfigFromParts(model, &mt, &mf, &bt, &bf, t, p, 0), 1);
    EXPECT_STREQ(t, "-1,10001,20000");
    EXPECT_STREQ(p, "1,0,1");
    // A text that does not fit its buffer is not written cut.
    EXPECT_EQ(c()->WriteFinishesConfigFromParts(model, &mt, &mf, &bt, &bf, t, p, 0, 8), 0);
    // The types text takes 14 characters and its ending zero, more than the limit of 8, so the
    // call fails and leaves an empty text.
    EXPECT_STREQ(t, "");
}

TEST_F(Finishes, EditingStartsFillsAndCascades) {
    // An empty configuration: model 0, its lines and the configurable block line, each on its
    // first finish.
    const Texts start = Modify({"", ""}, -1, -1);
    EXPECT_EQ(start.types, "-1,10001,10002,20000");
    EXPECT_EQ(start.positions, "0,0,0,0");
    EXPECT_EQ(Modify(start, 0, 0).positions, start.positions) << "the model already chosen";
    EXPECT_EQ(Modify(start, 0, 7).positions, start.positions) << "no such model";
    // F2 opens the glass line below the front, filled with its first finish.
    const Texts f2 = Modify(start, 1, 1);
    EXPECT_EQ(f2.types, "-1,10001,10000,10002,20000");
    EXPECT_EQ(f2.positions, "0,1,0,0,0");
    // Back to F1 closes it again.
    EXPECT_EQ(Modify(f2, 1, 0).types, start.types);
    // The block line comes after every model line.
    EXPECT_EQ(Modify(f2, 4, 1).positions, "0,1,0,0,1");
    EXPECT_EQ(Modify(f2, 4, 9).positions, f2.positions) << "no finish at that position";
    // Another model takes its own lines, each on its first finish; the block line stays.
    const Texts other = Modify(Modify(f2, 4, 1), 0, 1);
    // The second model has only the front line, so the handle goes, and the glass line goes with
    // the choice of F2 that had opened it. The front falls back to position 0, while the block
    // line keeps the 1 it was given just before.
    EXPECT_EQ(other.types, "-1,10001,20000");
    EXPECT_EQ(other.positions, "1,0,1");
}

TEST_F(Finishes, WithoutModelsTheBlockLinesComeFirst) {
    // The finish type ranks of the models are emptied together with the models, so that none are
    // left over for models that no longer exist.
    c()->UseList(kCatListModels)->Clear();
    c()->UseVList(kCatListModelFinishTypeRanks)->Clear();
    const Texts start = Modify({"", ""}, -1, -1);
    EXPECT_EQ(start.types, "20000");
    EXPECT_EQ(start.positions, "0");
    EXPECT_EQ(Modify(start, 0, 1).positions, "1");
}

TEST_F(Finishes, CodeTextsAreWrittenAndReadAgainstABlock) {
    const int block = Block(Category("Cat"), "Bloc", 0x001C, colour_);
    // Finishes are listed line by line, so G1 of the glass line comes right after F2, which opens
    // that line, and before the handle.
    ShortList mf{f2_, g1_, p1_}, bf{green_};
    char text[kFinishTextSize];
    struct Write {
        int model;
        const char* text;
    };
    for (const Write& w :
         {Write{0, "M1;F2;G1;P1;V"}, Write{1, "M1_2;F2;G1;P1;V"}, Write{-1, "F2;G1;P1;V"}}) {
        // The writer puts down the finishes it is given without matching them to the model's
        // lines: P1 appears after "M1_2" although that model has no handle. Model -1 writes no
        // model code at all.
        ASSERT_EQ(CATALOG::WriteFinishCodes(c(), text, w.model, &mf, &bf, 0), 1);
        EXPECT_STREQ(text, w.text);
    }
    ShortList unreadable{f1_, 99};
    ASSERT_EQ(CATALOG::WriteFinishCodes(c(), text, 0, &unreadable, nullptr, 0), 1);
    EXPECT_STREQ(text, "M1;F1") << "finishes that cannot be read are left out";
    // The whole text is 13 characters long and the limit here is 6, so the call reports failure.
    EXPECT_EQ(CATALOG::WriteFinishCodes(c(), text, 0, &mf, &bf, 0, 6), 0);

    struct Read {
        const char* codes;
        unsigned mask;
        int model;
        std::vector<int> modelFinishes, blockFinishes;
    };
    // Codes are matched to the lines by their place. In "M1;XX;P1;V;extra;more" the unknown XX
    // uses up the front line and leaves it at -1, so P1 still meets the handle and V the block
    // line; the codes left over are ignored. A line without a code reads -1, so "M1_0;F1" leaves
    // the handle and the block line unset. With kFinishCodesWithoutModel the first code already
    // belongs to a finish line.
    const Read reads[] = {
        {"M1;F2;G1;P1;V", 0, 0, {f2_, g1_, p1_}, {green_}},
        {"M1_2;F1;R", 0, 1, {f1_}, {red_}},
        {"M1_0;F1", 0, 0, {f1_, -1}, {-1}},
        {"M1_7;F1;R", 0, -1, {}, {-1}}, // no model of group 7: no model lines
        {"M1;XX;P1;V;extra;more", 0, 0, {-1, p1_}, {green_}},
        {"V", kFinishCodesWithoutModel, -1, {}, {green_}},
        {"", 0, -1, {}, {-1}},
    };
    for (const Read& r : reads) {
        // Set to a rank that no case expects, so a model left unwritten would be noticed, also
        // where the answer is -1.
        int16_t model = 5;
        ShortList m, b;
        ASSERT_EQ(c()->ReadFinishesFromCodes(r.codes, &model, &m, &b, r.mask, block, 0), 1)
            << r.codes;
        EXPECT_EQ(model, r.model) << r.codes;
        EXPECT_EQ(Shorts(m), r.modelFinishes) << r.codes;
        EXPECT_EQ(Shorts(b), r.blockFinishes) << r.codes;
    }
}

TEST_F(Finishes, NamesHeadsCodesAndChainNumbers) {
    uint8_t head[32];
    // Type -1 is the model line, which has a head of its own although it is no finish type of the
    // catalogue.
    ASSERT_EQ(c()->GetFinishTypeHead(-1, head, 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(head), "Modèle");
    ASSERT_EQ(c()->GetFinishTypeHead(Id(2, colour_), head, 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(head), "Couleur");
    EXPECT_EQ(c()->GetFinishTypeHead(Id(1, 40), head, 0), 0);
    char name[32] = "x";
    ASSERT_EQ(c()->GetFinishTypeName(Id(1, handle_), name, 0), 1);
    EXPECT_STREQ(name, "Poignée") << "cut at '@'";
    EXPECT_EQ(c()->GetFinishTypeName(Id(2, 30), name, 0), 0);
    // The name is emptied when the type does not exist, so the "Poignée" of the previous call does
    // not remain.
    EXPECT_STREQ(name, "");

    struct Case {
        int id;
        int found;
        const char* code;
        const char* name;
    };
    // Identifiers without an offset are model ranks. The last three name nothing: -1, the "none"
    // of the model finishes, and a block finish rank past the end.
    const Case cases[] = {
        {0, 1, "M1", "Modèle un"},
        {1, 1, "M1_2", "Modèle deux"},
        {Id(1, f2_), 1, "F2", "Hêtre"},
        {Id(2, red_), 1, "R", "Rouge"},
        {-1, 0, "", ""},
        {Id(1, -1), 0, "", ""},
        {Id(2, 60), 0, "", ""},
    };
    for (const Case& k : cases) {
        // Both buffers start filled, so the empty texts expected for unknown identifiers must come
        // from the call.
        char code[16] = "x", text[32] = "x";
        EXPECT_EQ(c()->GetFinishCodeAndName(k.id, code, text, 0), k.found) << k.id;
        EXPECT_STREQ(code, k.code) << k.id;
        EXPECT_STREQ(text, k.name) << k.id;
    }
    char code[16], text[32];
    // Here the finish is given by its type and its position in that type: position 1 of the front
    // is F2, and position 2 does not exist.
    ASSERT_EQ(c()->GetFinishCodeAndNameByRanks(Id(1, front_), 1, code, text, 0), 1);
    EXPECT_STREQ(code, "F2");
    EXPECT_EQ(c()->GetFinishCodeAndNameByRanks(Id(1, front_), 2, code, text, 0), 0);
    EXPECT_STREQ(code, "");

    // The chain number of the second finish, or of the only one.
    Put16(c()->UseItem(kCatListModelChoices, f2_), 118, 3);
    // The chain number is written straight into the record, at offset 118 for a model finish and,
    // further down, at 119 for a block finish.
    Put16(c()->UseItem(kCatListModelChoices, p1_), 118, 4);
    char chain[8];
    ASSERT_EQ(c()->GetFinishTypeChainText(Id(1, front_), chain, 0), 1);
    EXPECT_STREQ(chain, "3");
    ASSERT_EQ(c()->GetFinishTypeChainText(Id(1, handle_), chain, 0), 1);
    EXPECT_STREQ(chain, "4");
    FinishBuilder f{c()};
    const int empty = f.ModelType("Vide", 0, 0, {});
    // A type without finishes has no chain number to give, and the call answers 0.
    EXPECT_EQ(c()->GetFinishTypeChainText(Id(1, empty), chain, 0), 0);
    Put16(c()->UseItem(kCatListBlockChoices, green_), 119, 12);
    ASSERT_EQ(c()->GetFinishTypeChainText(Id(2, colour_), chain, 0), 1);
    EXPECT_STREQ(chain, "12");
}

// The session's exports reach catalogues through the spool, read on demand from their file:
// every answer is the one the catalogue in memory gives.
TEST_F(Finishes, ACatalogueReadOnDemandAnswersAsInMemory) {
    // The block has to exist before the save, as its rank is used on the saved copy as well as in
    // memory.
    const int block = Block(Category("Cat"), "Bloc", 0x001C, colour_);
    ResetSpool();
    UseCatalogueFolder(testsupport::MakeTestFolder("finish-spool"));
    ASSERT_EQ(c()->Save((Slash(CTUP1()) + "fin.cat").c_str()), 1);
    int handle = 0;
    // LCUCS1 gives the catalogue and, through handle, the open file its contents are read from.
    // The calls on this catalogue need that handle, where the catalogue in memory takes 0.
    const CATALOG* disk = LCUCS1("fin", &handle);
    ASSERT_NE(disk, nullptr);
    struct Answers {
        std::string start, edited, codes, name, code, chain;
        std::vector<int> model, block;
    };
    // Puts the same questions to either catalogue, so that the answers can be compared field by
    // field.
    auto ask = [&](const CATALOG* k, HFILE file) {
        Answers a;
        std::vector<char> t(kFinishTextSize, 0), p(kFinishTextSize, 0);
        EXPECT_EQ(k->ModifyFinishesConfig(t.data(), p.data(), -1, -1, file), 1);
        a.start = std::string(t.data()) + "|" + p.data();
        EXPECT_EQ(k->ModifyFinishesConfig(t.data(), p.data(), 1, 1, file), 1);
        a.edited = std::string(t.data()) + "|" + p.data();
        int16_t model = -1;
        ShortList m, b;
        EXPECT_EQ(k->ReadFinishesFromCodes("M1_2;F2;G1;V", &model, &m, &b, 0, block, file), 1);
        a.model = Shorts(m);
        a.block = Shorts(b);
        char text[64];
        // The finishes just read are written back as codes. An unset finish has no code and is
        // left out, so the V of the text read above does not come back when the block line is
        // unset.
        EXPECT_EQ(CATALOG::WriteFinishCodes(k, text, model, &m, &b, file, sizeof text), 1);
        a.codes = text;
        char name[32] = {}, code[16] = {}, chain[8] = {};
        k->GetFinishTypeName(Id(1, handle_), name, file);
        // Only the code is wanted, so the name buffer is null. Type -1 with position 1 is the
        // second model, "M1_2".
        k->GetFinishCodeAndNameByRanks(-1, 1, code, nullptr, file);
        k->GetFinishTypeChainText(Id(1, front_), chain, file);
        a.name = name;
        a.code = code;
        a.chain = chain;
        return a;
    };
    // Both are asked after the save, so the memory side also answers with the block finish type as
    // the save left it.
    const Answers memory = ask(c(), 0), file = ask(disk, HFILE(handle));

    EXPECT_EQ(file.start, memory.start);
    EXPECT_EQ(file.edited, memory.edited);
    // (Saving rebuilt the generic block finish type from ordinary ones: it has no finish left.)
    EXPECT_EQ(file.codes, "M1_2;F2;G1");
    EXPECT_EQ(file.block, (std::vector<int>{-1}));
    EXPECT_EQ(file.codes, memory.codes);
    EXPECT_EQ(file.model, memory.model);
    EXPECT_EQ(file.block, memory.block);
    EXPECT_EQ(file.name, "Poignée");
    EXPECT_EQ(file.code, "M1_2");
    EXPECT_EQ(file.chain, memory.chain);
    ResetSpool();
}

// The stem is the part before '_'. "REF_9" has the stem REF, which "REF_A" and "REF" share; "REFX"
// and "RE" are other stems, and "ref_B" is left alone because case counts.
TEST(FinishPrices, APriceIsSetForEveryReferenceOfTheSameStem) {
    VARIANTBASE item{};
    LIST prices;
    prices.Create(8, 32);
    const char* refs[] = {"REF_A", "REF", "REFX", "RE", "ref_B"};
    for (const char* r : refs) {
        uint8_t entry[32] = {};
        // The reference starts at offset 4 of a zeroed 32-byte entry, so these short texts are
        // ended by the zeros after them.
        std::strncpy(reinterpret_cast<char*>(entry) + 4, r, 17);
        prices.AddItem(entry);
    }
    item.SetList(prices);
    EXPECT_EQ(CATALOG::SetPriceForReference(&item, "REF_9", 1234), 1);
    const std::vector<int32_t> expected = {1234, 1234, 0, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(item.GetPrice(i), expected[size_t(i)]) << refs[i];
    // The result is 0 when no entry has the stem, and also when there is no item.
    EXPECT_EQ(CATALOG::SetPriceForReference(&item, "NONE", 1), 0);
    EXPECT_EQ(CATALOG::SetPriceForReference(nullptr, "REF", 1), 0);
    // The item holds the list it was given, so the storage is taken back from it and destroyed
    // once; prices is not destroyed separately.
    LIST l = item.GetList();
    l.Destroy();
}

// The reference field holds 16 bytes: a reference filling it is compared on those 16 alone,
// whatever the bytes after the field hold.
TEST(FinishPrices, AFullReferenceIsComparedOnItsSixteenBytes) {
    VARIANTBASE item{};
    LIST prices;
    prices.Create(8, 32);
    uint8_t entry[32] = {};
    // The 16 letters fill bytes 4 to 19 and leave no room for an ending zero, so only the field
    // size can stop the comparison.
    std::memcpy(entry + 4, "ABCDEFGHIJKLMNOP", 16);
    entry[20] = 'Q'; // the bytes after the field
    entry[21] = 'R';
    prices.AddItem(entry);
    item.SetList(prices);
    EXPECT_EQ(CATALOG::SetPriceForReference(&item, "ABCDEFGHIJKLMNOP", 77), 1);
    EXPECT_EQ(item.GetPrice(0), 77);
    // Bytes 4 to 21 of the entry spell exactly this text. A comparison running past the field
    // would find a match and set the price to 5.
    EXPECT_EQ(CATALOG::SetPriceForReference(&item, "ABCDEFGHIJKLMNOPQR", 5), 0);
    LIST l = item.GetList();
    l.Destroy();
}

// Texts from outside: flipped bytes, cut and lengthened texts, huge counts and values. Every
// call ends, keeps its texts inside their buffers and leaves lines it cannot use unset.
TEST_F(Finishes, DamagedTextsAreReadSafely) {
    const std::string types = "-1,10001,10002,20000", positions = "0,1,0,1";
    const std::string codes = "M1_2;F2;G1;P1;V";
    // The fixed seed repeats the same series of damage on each run, so a failing text can be met
    // again.
    std::mt19937 random(2025);
    std::vector<std::pair<std::string, std::string>> damaged;
    for (int i = 0; i < 300; ++i) {
        std::string t = types, p = positions;
        // Odd rounds damage the types and even rounds the positions, so one of the two texts is
        // always left whole. Each round changes one byte, each third one may cut the text, down to
        // nothing, and each fifth one may add up to 39 copies of one byte.
        std::string& target = i % 2 ? t : p;
        target[random() % target.size()] = char(random() % 256);
        if (i % 3 == 0) target.resize(random() % (target.size() + 1));
        if (i % 5 == 0) target += std::string(random() % 40, char(random() % 256));
        damaged.emplace_back(t, p);
    }
    // 20000 lines of six characters, each naming the model finish type of rank 4, where the
    // catalogue has only ranks 0 to 2.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "10004,";
    damaged.emplace_back(many, many);
    // Numbers at the limits of 16 and 32 bits and one beyond 32 bits, which must not turn into
    // usable ranks.
    damaged.emplace_back("99999999999,-99999999,32767,-32768", "2147483647,-2147483648,7,7");
    damaged.emplace_back(",,,;;;", "-,-,-");
    int16_t block = int16_t(Block(Category("Cat"), "Bloc", 0x001C, colour_));
    for (const auto& [t, p] : damaged) {
        std::vector<char> tb(kFinishTextSize, 0), pb(kFinishTextSize, 0);
        // The copy stops at the buffer size and at the first zero byte, so a text damaged with a
        // zero arrives shortened.
        std::snprintf(tb.data(), tb.size(), "%s", t.c_str());
        std::snprintf(pb.data(), pb.size(), "%s", p.c_str());
        // Lines from -1 to 4 and positions from -1 to 2 cover the request to fill in only, real
        // edits and places that do not exist.
        const int ok = c()->ModifyFinishesConfig(tb.data(), pb.data(), int(random() % 6) - 1,
                                                 int(random() % 4) - 1, 0);
        // The search stays within the vector, so a missing ending zero is reported here before the
        // buffers are read as texts below.
        ASSERT_NE(std::find(tb.begin(), tb.end(), '\0'), tb.end());
        ASSERT_NE(std::find(pb.begin(), pb.end(), '\0'), pb.end());
        // Refusing a damaged text is a valid answer. Only accepted texts must read back, with one
        // finish for each type.
        if (!ok) continue;
        ShortList ty, fi;
        ASSERT_EQ(c()->ReadFinishesConfig(&ty, &fi, tb.data(), pb.data(), 0), 1);
        EXPECT_EQ(ty.count, fi.count);
        std::string code = codes;
        // The new byte is 1 to 255 and never zero, so the damaged codes are not cut short and the
        // types text added behind them is reached too.
        code[random() % code.size()] = char(1 + random() % 255);
        int16_t model = 0;
        ShortList m, b;
        // Damaged codes are not an error for the reader: it must answer 1, with the block lines
        // still limited in number.
        EXPECT_EQ(c()->ReadFinishesFromCodes((code + t).c_str(), &model, &m, &b, 0, block, 0), 1);
        EXPECT_LE(b.count, 8);
    }
}

} // namespace
