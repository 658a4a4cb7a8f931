// Block call records: what each attribute sets, positions accumulated by '+', '/' and groups,
// numbered runs, checking codes, and regeneration as script text.
#include "catalog_blocks_build.h"

#include "engine/base/material.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Exercises block call records by parsing short scripts and checking what was stored, how it was
// positioned, and what text it turns back into. The fixture sits on a small catalogue and keeps
// one record list, calls_, which every Set rebuilds from scratch, so records must be read before
// the next Set. Mode 1 applies the cursor and the group attributes to positions, while mode 0
// keeps attributes as written and is the mode used for regeneration. The later tests feed the same
// list to the catalogue's check, texture and 3D drawing functions, and to damaged input and
// failing allocations.
class BlockCalls : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        calls_.Create();
    }
    void TearDown() override {
        // Teardown runs in the reverse of SetUp: the list goes first, while the catalogue it was
        // built against still exists.
        calls_.Destroy();
        BlockCatalogue::TearDown();
    }
    int Set(const char* script, int mode) { return calls_.Set(c(), mode, script); }
    // The calls (kind 0) only.
    std::vector<const BLOCKCALL*> Calls() const {
        // Group brackets and directives also occupy records, so an index into this vector is not
        // an index into calls_. For "@dec(\"Q\") A" the call A is entry 0 here but record 1 in the
        // list.
        std::vector<const BLOCKCALL*> out;
        for (int i = 0; i < calls_.Count(); ++i)
            if (calls_.Call(i)->kind == 0) out.push_back(calls_.Call(i));
        return out;
    }
    static POINT3D At(const VPOINT3D& p) {
        POINT3D out{};
        // Positions are held as fractions of a size plus an offset, so they need concrete sizes
        // before they can be compared. The sizes 1000, 600 and 720 explain the expected numbers: a
        // call without its own L advances x by 1000, and one without its own H advances z by 720.
        VPT32(&p, 1, &out, 1000, 600, 720, nullptr);
        return out;
    }
    std::string Regenerate(const char* script) {
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a
        // value. A failed Set is therefore reported and the writing still goes ahead.
        EXPECT_EQ(Set(script, 0), 1) << script;
        LIST text;
        text.Create(kLsCharStep, 1);
        EXPECT_EQ(c()->WriteBlockCalls(&calls_, &text), 1);
        // The text is copied out before Destroy releases the list that holds it.
        std::string out = static_cast<const char*>(text.UseItems());
        text.Destroy();
        return out;
    }
    LSBLOCKCALL calls_;
};

struct Pos {
    int x, y, z;
};

} // namespace

TEST_F(BlockCalls, OperatorsGroupsAndRunsPlaceCallsInModeOne) {
    struct Case {
        const char* script;
        std::vector<Pos> positions;
    };
    // '/' advances x by the previous length and '+' advances z by the previous height. In the
    // L=300 row, B lands at 300+500=800 and C at 800+200=1000. In the last row the group's X is
    // added again for each member: B is at 0+100=100, then C at 100+1000+100=1200. A '+' after a
    // group goes back to the group's starting x and climbs by the group's height, so C in the
    // Z=720 row stands at x 0, z 720+720=1440.
    const Case cases[] = {
        {"A B", {{0, 0, 0}, {0, 0, 0}}},
        {"A + B", {{0, 0, 0}, {0, 0, 720}}},
        {"A / B", {{0, 0, 0}, {1000, 0, 0}}},
        {"A + B + C", {{0, 0, 0}, {0, 0, 720}, {0, 0, 1440}}},
        {"A(H=100) + B(H=50) + C", {{0, 0, 0}, {0, 0, 100}, {0, 0, 150}}},
        // A given x is added to the cursor, then becomes the cursor.
        {"A(L=300) / B(X=500, L=200) / C", {{0, 0, 0}, {800, 0, 0}, {1000, 0, 0}}},
        {"[A / B](Z=720) + C", {{0, 0, 720}, {1000, 0, 720}, {0, 0, 1440}}},
        {"[A(L=1/2L) / B](H=100) + C(Y=10)", {{0, 0, 0}, {500, 0, 0}, {0, 10, 100}}},
        {"A(Z=100) B(ZH, H=40)", {{0, 0, 100}, {0, 0, -40}}},
        // The group's X applies to each of its calls.
        {"A(X=10) [B / C](X=100)", {{10, 0, 0}, {100, 0, 0}, {1200, 0, 0}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Set(c.script, 1), 1) << c.script;
        const std::vector<const BLOCKCALL*> calls = Calls();
        // The sizes must match before the loop below, which indexes both vectors with the same i.
        ASSERT_EQ(calls.size(), c.positions.size()) << c.script;
        for (size_t i = 0; i < calls.size(); ++i) {
            const POINT3D p = At(calls[i]->position);
            EXPECT_EQ(p.x, c.positions[i].x) << c.script << " call " << i;
            EXPECT_EQ(p.y, c.positions[i].y) << c.script << " call " << i;
            EXPECT_EQ(p.z, c.positions[i].z) << c.script << " call " << i;
        }
    }
    // Mode 0 reads attributes as written: no cursor, no group attributes.
    ASSERT_EQ(Set("[A + B](Z=720)", 0), 1);
    EXPECT_EQ(At(Calls()[1]->position).z, 0);
    // The operator is still recorded in mode 0 although it moves nothing; regeneration works from
    // mode 0 records and has to write the '+' back.
    EXPECT_EQ(Calls()[1]->previousKind, kTokPlus);
}

TEST_F(BlockCalls, RunsPrefixesAndRecordKinds) {
    ASSERT_EQ(Set("{A A A} B {C}", 1), 1);
    std::vector<int> runs;
    for (const BLOCKCALL* k : Calls())
        runs.push_back(k->runNumber);
    // Numbering starts at 0 in every pair of braces and is -1 outside them, so the lone C in the
    // second run is 0 again rather than 3.
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 2, -1, 0}));
    // The counter belongs to one build: a second script starts outside any run.
    ASSERT_EQ(Set("{A A", 1), 1);
    ASSERT_EQ(Set("B", 1), 1);
    EXPECT_EQ(Calls()[0]->runNumber, -1);

    ASSERT_EQ(Set("!A(XD=10, XF=20) &B C @dec(\"wood\") [D]", 1), 1);
    std::vector<int> kinds;
    for (int i = 0; i < calls_.Count(); ++i)
        kinds.push_back(calls_.Call(i)->kind);
    // One record per script element, in order: three calls (0), the @dec directive (9), the
    // opening bracket (2), D (0) and the closing bracket (3).
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 0, 9, 2, 0, 3}));
    EXPECT_STREQ(calls_.Call(0)->code, "A");
    // The prefix lives in the two low flag bits: '!' sets both, '&' sets only the lowest, and a
    // bare code sets neither.
    EXPECT_EQ(calls_.Call(0)->callFlags & 0x3, 0x3u);
    EXPECT_EQ(calls_.Call(0)->callFlags & CALLF_POINTS, CALLF_POINTS);
    EXPECT_EQ(calls_.Call(1)->callFlags & 0x3, 0x1u);
    EXPECT_EQ(calls_.Call(2)->callFlags & 0x3, 0x0u);
    EXPECT_STREQ(calls_.Call(3)->text, "wood");
    EXPECT_EQ(calls_.Call(0)->tokenIndex, 0);
}

TEST_F(BlockCalls, AttributesSetTheirFields) {
    ASSERT_EQ(Set("A(GD, S=1, CAT=\"linkname:3:4\", TT=@tf2, TT2D=@none, T=OAK, FIN=\"oiled\", "
                  "LC0, HCHU, NOLIN3, PGNT, ZONEPGN=2, Cc5=30, Cc5=40, Cc6=1, ECOP=\"2,5\", Q=3, "
                  "LMIN=100, HMAX=900, OZ=90, OX=-45, AH=30, CL=5, PC=12, ALTDES=80, NBPGNT=7, "
                  "PROD, METIER=3, CALQUE=2, LCHANT=4, NCHANT=2, TC=name, GAB=\"0,0,0;1,1,1\", "
                  "FREE, NF, REQ, FINNH, SREF)",
                  1),
              1);
    // This reference points into calls_, so every check on the long script comes before the
    // handing loop, which calls Set again.
    const BLOCKCALL& k = *Calls()[0];
    EXPECT_EQ(k.handingWord & 0x7006, 0x5002);
    EXPECT_EQ(k.callFlags & CALLF_HANDING, CALLF_HANDING);
    EXPECT_EQ(k.GetHanding(), 1);
    EXPECT_EQ(k.callFlags & (CALLF_S | CALLF_S_ON), CALLF_S | CALLF_S_ON);
    EXPECT_STREQ(k.categoryLinkName, "linkname");
    EXPECT_EQ(k.categoryLinkNumber1, 3);
    EXPECT_EQ(k.categoryLinkNumber2, 4);
    EXPECT_TRUE(k.HasCategoryLink());
    EXPECT_EQ(k.finishTexture, 20);
    EXPECT_EQ(k.finishTexture2D, 255) << "an unknown marker leaves none";
    EXPECT_STREQ(k.texture, "OAK");
    EXPECT_STREQ(k.finish, "oiled");
    EXPECT_EQ(k.callFlags2 & 0x10000100u, 0x10000100u);
    EXPECT_EQ(k.nolin, 0x04);
    EXPECT_EQ(k.pgnt, 1);
    EXPECT_EQ(k.zone, 2);
    EXPECT_EQ(k.constantOverrides[0][0], 5);
    // An override is a pair of constant number and value. The second Cc5 reuses slot 0, which is
    // why Cc6 lands in slot 1 and not slot 2.
    EXPECT_EQ(k.constantOverrides[0][1], 40) << "a repeated number replaces its value";
    EXPECT_EQ(k.constantOverrides[1][0], 6);
    // ECOP and Q are stored in hundredths, so 2,5 becomes 250 and 3 becomes 300. The comma is
    // accepted as a decimal separator inside the quotes.
    EXPECT_EQ(k.ecoPart, 250);
    EXPECT_EQ(k.quantity, 300);
    EXPECT_EQ(k.minimums[0], 100);
    // Only LMIN was written, so the next axis must keep the unset marker instead of reading as a
    // minimum of zero.
    EXPECT_EQ(k.minimums[1], kCallUnset);
    EXPECT_EQ(k.maximums[2], 900);
    EXPECT_EQ(k.angles[0], 90);
    EXPECT_EQ(k.angles[1], -45);
    EXPECT_EQ(k.viewAngles[0], 30);
    EXPECT_EQ(k.clearances[0], 5);
    EXPECT_EQ(k.dimensionCodes[0], 12);
    EXPECT_EQ(k.drawingAltitude, 80);
    EXPECT_EQ(k.nbpgnt, 7);
    EXPECT_EQ(k.nbpgnp, 255);
    EXPECT_EQ(k.constructionKind, 6);
    EXPECT_EQ(k.trade, 3);
    EXPECT_EQ(k.layer, 2);
    EXPECT_EQ(k.sizeExtensions[3], 4);
    EXPECT_EQ(k.edgeCount, 2);
    EXPECT_STREQ(k.texts[kCallTextTC], "name");
    EXPECT_STREQ(k.texts[kCallTextGab], "0,0,0;1,1,1");
    EXPECT_STREQ(k.text, "FREE");
    EXPECT_EQ(k.callFlags & (CALLF_NF | CALLF_REQ), CALLF_NF | CALLF_REQ);
    EXPECT_EQ(k.callFlags2 & CALLF2_FINNH, CALLF2_FINNH);
    EXPECT_EQ(k.callFlags3 & CALLF3_SREF, CALLF3_SREF);

    // Handing from the flags and from the handing word.
    struct Hand {
        const char* script;
        int handing;
    };
    // Left and right flags given together cancel to 0. The S=0 row has to stay last, because the
    // check after the loop reads the records it leaves behind.
    const Hand hands[] = {{"A(G)", 1},  {"A(D)", 2},  {"A(G, D)", 0}, {"A(GT)", 1},
                          {"A(DI)", 2}, {"A(IA)", 0}, {"A", 0},       {"A(S=0)", 0}};
    for (const Hand& h : hands) {
        ASSERT_EQ(Set(h.script, 1), 1);
        EXPECT_EQ(Calls()[0]->GetHanding(), h.handing) << h.script;
    }
    // S=0 still counts as given: CALLF_S is on and CALLF_S_ON is off, which keeps it distinct from
    // a call with no S at all.
    EXPECT_EQ(Calls()[0]->callFlags & (CALLF_S | CALLF_S_ON), CALLF_S);
}

TEST_F(BlockCalls, TextsAreCutAtTheirFieldWidths) {
    // Each text here is longer than its field. Cutting applies to the stored copy only and must
    // not disturb parsing, which is why the link number after the 40-character name and the value
    // after the 200-character variable name are checked too.
    const std::string longCode(50, 'K');
    const std::string script = longCode + "(T=ABCDEFGHIJ, FIN=" + std::string(200, 'f') +
                               ", CAT=" + std::string(40, 'c') + ":1:2) @var(" +
                               std::string(200, 'v') + "=5)";
    ASSERT_EQ(Set(script.c_str(), 1), 1);
    const BLOCKCALL& k = *calls_.Call(0);
    EXPECT_EQ(std::string(k.code), std::string(31, 'K'));
    EXPECT_EQ(std::string(k.texture), "ABCDEFGH");
    EXPECT_EQ(std::strlen(k.finish), 127u);
    EXPECT_EQ(std::strlen(k.categoryLinkName), 21u);
    EXPECT_EQ(k.categoryLinkNumber1, 1);
    const BLOCKCALL& v = *calls_.Call(1);
    EXPECT_EQ(v.kind, kTokVar);
    EXPECT_EQ(std::strlen(v.text), 127u);
    EXPECT_EQ(v.variableValue, 5);

    // Seventeen different overrides: the sixteen slots fill and the rest is dropped.
    std::string many = "A(";
    for (int n = 1; n <= 17; ++n)
        many += "Cc" + std::to_string(n) + "=" + std::to_string(n * 10) + ",";
    many += ")";
    ASSERT_EQ(Set(many.c_str(), 1), 1);
    // The first sixteen numbers are kept in order, so the last slot holds 16 and number 17 is the
    // one lost. The comma left before the closing parenthesis is accepted.
    EXPECT_EQ(Calls()[0]->constantOverrides[15][0], 16);
}

TEST_F(BlockCalls, VariablesFeedLaterExpressions) {
    ASSERT_EQ(Set("@var(LG=600) @var(\"EP\"=19) A(L=LG, P=\"EP\"+1, H=1/2H+LG)", 1), 1);
    ASSERT_EQ(calls_.Count(), 3);
    EXPECT_STREQ(calls_.Call(0)->text, "LG");
    EXPECT_EQ(calls_.Call(0)->variableValue, 600);
    // The quotes are part of the stored variable name, whereas the text of @dec is stored without
    // them.
    EXPECT_STREQ(calls_.Call(1)->text, "\"EP\"");
    const BLOCKCALL& a = *calls_.Call(2);
    EXPECT_EQ(a.size.GetOffset(0), 600);
    // A variable contributes its value, not a share of the size: L=LG gives offset 600 with
    // numerator 0. H=1/2H+LG keeps the half as 1/2 and puts the 600 in the offset, and P is
    // 19+1=20.
    EXPECT_EQ(a.size.axis[0].num, 0);
    EXPECT_EQ(a.size.GetOffset(1), 20);
    EXPECT_EQ(a.size.axis[2].num, 1);
    EXPECT_EQ(a.size.axis[2].den, 2);
    EXPECT_EQ(a.size.GetOffset(2), 600);
}

TEST_F(BlockCalls, CheckResolvesEveryCall) {
    const int cat = Category("C", "C");
    const int a = Block(cat, "a", 0x1C, -1, "A");
    const int b = Block(cat, "b", 0x1C, -1, "B");
    struct Case {
        const char* script;
        int block;
        int ok;
    };
    // The second field is the block that owns the script, or -1 for none. The same "A + B" fails
    // when B owns it and passes without an owner, since nothing can then call itself.
    const Case cases[] = {
        {"A + B", b, 0}, // B calls itself
        {"A + B", -1, 1},
        {"A + Q", a, 0},                 // Q is unknown
        {"A + !Q(CAT=\"x:1:2\")", b, 1}, // a category link resolves nowhere, by design
        {"@dec(\"Q\") A", b, 1},         // directives are no calls
        {"", b, 1},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(Set(k.script, 1), 1);
        EXPECT_EQ(c()->CheckBlockCalls(&calls_, k.block), k.ok) << k.script;
    }
    EXPECT_EQ(c()->CheckBlockCalls(nullptr, b), 0);
}

TEST_F(BlockCalls, RegenerationWritesChangedAttributesInTableOrder) {
    struct Case {
        const char* script;
        const char* text;
    };
    // Values equal to the default are left out, such as X=0 and Q=1, but S=0 is written because S
    // was given. Among hands the last one wins: IT then GD writes GD, while GD then IT writes
    // nothing. Quantities come back with two decimals, and an operator is attached to the call
    // that follows it.
    const Case cases[] = {
        {"A(Q=1.5, OZ=90, NF)", "A(NF, OZ=90, Q=1.50)"},
        {"A", "A"},
        {"A(X=0, Q=1, S=0)", "A(S=0)"},
        {"A B", "A B"},
        {"A + B / C", "A +B /C"},
        {"!A &B", "!A &B"},
        {"[A / B](Z=720) + C", "[A /B](Z=720) +C"},
        {"{A A} B", "{A A} B"},
        {"A(L=1/2L+Cc3, X=10)", "A(X=10, L=1/2L+Cc3)"},
        {"A(T=@tf1, TT=@tt, T2D=OAK, COLOR=\"light grey\")",
         "A(T=@tf1, T2D=\"OAK\", TT=@tt, COLOR=\"light grey\")"},
        {"A(CAT=\"n:1:2\", PANC, ALTDES=80, IT, GD, LMIN=5, Cc4=10, ZONEPGN=3, PGNT, NOLIN2, LC0)",
         "A(LC0, NOLIN2, CAT=\"n:1:2\", PANC, ALTDES=80, GD, LMIN=5, Cc4=10, ZONEPGN=3, PGNT)"},
        {"@var(LG=600) A(L=LG)", "@var(LG=600) A(L=LG)"},
        {"@dec(\"wood\") @price(\"#2=12.5\")", "@dec(\"wood\") @price(\"#2=12.5\")"},
        {"A(ECOP=\"0,5\")", "A(ECOP=0.50)"},
        {"A(IT, GD, DT)", "A(DT)"}, // a hand with T keeps its letter
        {"A(GD, IT)", "A"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Regenerate(k.script), k.text) << k.script;
    // What is written reads back to the same text.
    for (const Case& k : cases)
        EXPECT_EQ(Regenerate(Regenerate(k.script).c_str()), k.text) << k.script;
    EXPECT_EQ(c()->WriteBlockCalls(&calls_, nullptr), 0);
}

TEST_F(BlockCalls, DeclarationsOfABlockScript) {
    const int cat = Category("C", "C");
    const int b = Block(cat, "b", 0x1C, -1, "B");
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    const char* text = "@var(LG=600) @var(\"EP\"=19) @var() A";
    // The terminating zero is stored along with the text, hence the added 1.
    script.AddItems(text, int(std::strlen(text)) + 1);
    ASSERT_EQ(c()->SetItemText(&script, kCatListBlocks, b, kCellScript), 1);
    script.Destroy();
    LIST names;
    names.Create(kLsCharStep, 1);
    ASSERT_EQ(c()->GetScriptDeclarations(b, &names), 1);
    const std::string got(static_cast<const char*>(names.UseItems()), size_t(names.count));
    // Names come back one after another, each closed by a zero byte: 2+1 for LG and 4+1 for the
    // quoted EP make 8. The explicit length is needed because the expected literal contains zeros,
    // and the empty @var() adds no name.
    EXPECT_EQ(got, std::string("LG\0\"EP\"\0", 8));
    EXPECT_EQ(c()->GetScriptDeclarations(b + 5, &names), 0);
    // A failed request also empties the list, so names from the previous call cannot be mistaken
    // for an answer.
    EXPECT_EQ(names.count, 0);
    names.Destroy();
}

TEST_F(BlockCalls, DamagedScriptsBuildWithoutFault) {
    const std::string base =
        "@var(LG=600) [A(L=1/2L+Cc3, COLOR=\"light grey\") / !B(CAT=\"x:1:2\", XD=LG)](Z=720) "
        "+ {C C(ZH)} @price(#2=12.5) &D(H=12\", Q=1,5, OZ=99999) [[E]](X=1) ]] [ {";
    auto check = [&](const std::string& s, int mode) {
        // Damaged text is not an error: Set must still return 1 and leave records that can be
        // written out. A failing ASSERT only leaves this lambda, so the remaining inputs are still
        // tried.
        ASSERT_EQ(Set(s.c_str(), mode), 1);
        LIST text;
        text.Create(kLsCharStep, 1);
        EXPECT_EQ(c()->WriteBlockCalls(&calls_, &text), 1);
        text.Destroy();
        for (int i = 0; i < calls_.Count(); ++i) {
            const BLOCKCALL* k = calls_.Call(i);
            // The code field must hold a terminator within its 32 bytes, whatever bytes the script
            // contained.
            EXPECT_LT(std::strlen(k->code), 32u);
            EXPECT_GE(k->runNumber, -1);
        }
    };
    // Every prefix is tried, from the empty script to the whole one, cutting through strings,
    // numbers and open groups. Modes alternate with the length.
    for (size_t n = 0; n <= base.size(); ++n)
        check(base.substr(0, n), int(n % 2));
    // The fixed seed makes a failing round repeatable. A replacement byte may be zero, which
    // simply ends the script early because it is passed as a C string.
    std::mt19937 rng(143);
    for (int round = 0; round < 200; ++round) {
        std::string s = base;
        for (int k = 0; k < 3; ++k)
            s[rng() % s.size()] = char(rng() % 256);
        check(s, round % 2);
    }
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "[A ";
    check(deep + std::string(300, ']'), 1);
    std::string runs;
    // Numbers start at 0, so 40000 calls would reach 39999. The counter has to stay at 32767
    // instead of wrapping to a negative value, which would read as outside a run.
    for (int i = 0; i < 40000; ++i)
        runs += "A ";
    check("{" + runs + "}", 1);
    EXPECT_EQ(Calls().back()->runNumber, 32767) << "the counter stops at the field's limit";
}

TEST_F(BlockCalls, MemoryFailureKeepsWhatWasBuilt) {
    int failures = 0;
    for (int skip = 0; skip < 40; ++skip) {
        platform::HeapInjectFailures(skip, 1000); // every allocation from the skip-th on
        const int r = Set("A B C D E F G H I J K L M N O P", 1);
        // Injection is switched off before the result is examined, so it covers nothing but Set.
        platform::HeapClearFailures();
        if (!r) {
            ++failures;
            EXPECT_LT(Calls().size(), 16u);
        }
    }
    // Without this check the loop would prove nothing if no allocation happened to fail within the
    // range of skips.
    EXPECT_GT(failures, 0);
    // The same list must work normally after repeated failed builds, with no leftover records in
    // the count.
    ASSERT_EQ(Set("A B", 1), 1);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(BlockCalls, TexturesAndDrawingAnglesFromACall) {
    ASSERT_EQ(c()->InsertDefaultItem(4, 0, -1), 1);
    ASSERT_EQ(c()->InsertDefaultItem(4, 0, -1), 1);
    auto* second = static_cast<MATERIAL*>(c()->UseList(kCatListTextures)->UseItem(1));
    std::strcpy(second->code, "OAK");
    struct Case {
        int tt;
        const char* t;
        int kind, texture;
    };
    // The marker number tt comes first and 255 means there is none, so the text decides. A real
    // marker sets the class, and the text can still supply the texture, as 21 with OAK gives class
    // 21 and texture 1. An unknown code such as PINE leaves the primitive as it was.
    const Case cases[] = {
        {255, "@tf2", 20, -1}, {255, "OAK", 0, 1}, {255, "PINE", 1, -1},
        {21, "OAK", 21, 1},    {22, "", 22, -1},   {255, nullptr, 1, -1},
    };
    for (const Case& k : cases) {
        PRIMITIVE p;
        p.Init(primkind::kCall2D);
        // Class 1 and texture -1 are set beforehand so that the rows expecting no change can be
        // told from rows that write something.
        p.colourClass = 1;
        p.texture = -1;
        EXPECT_EQ(c()->SetTextureFromCode(&p, k.tt, k.t), 1);
        EXPECT_EQ(p.colourClass, k.kind) << (k.t ? k.t : "null") << " " << k.tt;
        EXPECT_EQ(p.texture, k.texture) << (k.t ? k.t : "null") << " " << k.tt;
    }
    EXPECT_EQ(c()->SetTextureFromCode(nullptr, 255, "OAK"), 0);

    c()->viewH = 25;
    c()->viewV = 15;
    c()->aperture = 50;
    struct Angles {
        const char* script;
        uint32_t catalogFlags;
        int h, v, a;
        uint16_t flags;
    };
    // View angles come from the catalogue unless the call gives its own: AH=30 and OA=70 replace
    // 25 and 50, while 15 stays. The flags start from the catalogue's, then the call adjusts bit
    // 0x04, so 0x08 with Z=3 becomes 0x0C.
    const Angles angles[] = {
        {"A", 0, 25, 15, 50, 0},
        {"A(AH=30, OA=70)", 0x0C, 30, 15, 70, 0x0C},
        {"A(Z=10)", 0, 25, 15, 50, 0x04},         // Z given: bit 0x04 on
        {"A(NL)", 0x04, 25, 15, 50, 0},           // NL without Z: bit 0x04 off
        {"A(NL, CAT=x)", 0x08, 25, 15, 50, 0x08}, // low byte 0x60: 0x40 decides
        {"A(X=1, Y=2, Z=3)", 0x08, 25, 15, 50, 0x0C},
    };
    for (const Angles& k : angles) {
        ASSERT_EQ(Set(k.script, 1), 1);
        uint8_t drawing[64];
        // Each row works on its own copy of the default drawing, so neither the shared default nor
        // a previous row affects the result.
        std::memcpy(drawing, CATALOG::GetDefault3DDrawing(), sizeof drawing);
        // A bit outside those being set is planted in the flags word; it must survive, which shows
        // the flags are merged into the word rather than written over it.
        Put16(drawing, 37, 0x0001);
        c()->catalogFlags = k.catalogFlags;
        ASSERT_EQ(CATALOG::Set3DDrawingFromCall(drawing, Calls()[0], c()), 1);
        EXPECT_EQ(Get16(drawing, 33), k.h) << k.script;
        EXPECT_EQ(Get16(drawing, 35), k.v) << k.script;
        EXPECT_EQ(Get16(drawing, 42), k.a) << k.script;
        EXPECT_EQ(uint16_t(Get16(drawing, 37)), uint16_t(k.flags | 0x0001)) << k.script;
    }
    c()->catalogFlags = 0;
    EXPECT_EQ(CATALOG::Set3DDrawingFromCall(nullptr, Calls()[0], c()), 0);
}
