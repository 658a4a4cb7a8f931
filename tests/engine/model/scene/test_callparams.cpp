// The call parameter block: its binary layout, its information items, and the handles that
// stop naming anything once the engine's call has returned.
#include "engine/model/scene/callparams.h"
#include "engine/model/tables/suplist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The tests fill a parameter block and work it through GetInfo and SetInfo, where an item number
// selects the field. Pointers are lent to the block by a scope object, which leaves integer
// handles in it that resolve only while the scope lives. Info returns an item as text and expects
// GetInfo to report 1 even for an unknown or empty item.
std::string Info(const CALLPARAMS& b, int id, int size = 1024) {
    char out[1024];
    // With '#' everywhere, an output left unwritten or unterminated shows up instead of passing as
    // empty text.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(b.GetInfo(id, out, size), 1);
    return out;
}

TEST(CallParams, NewBlockIsZeroWithObjectIdMinusOne) {
    CALLPARAMS b;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof b; ++i) {
        // Bytes 304 to 307 hold objectId, whose -1 is four 0xFF bytes; padding has to be zero too.
        if (i >= 304 && i < 308)
            EXPECT_EQ(bytes[i], 0xFF) << i;
        else
            EXPECT_EQ(bytes[i], 0) << i;
    }
    EXPECT_EQ(Info(b, 5), "-1");
    for (int id : {0, 1, 6, 7, 10, -3})
        EXPECT_EQ(Info(b, id), "") << id;
    EXPECT_EQ(Info(b, 8), "0");
    EXPECT_EQ(Info(b, 9), "0");
}

TEST(CallParams, ASupplierIsNamedByItsNameElseItsIdentifier) {
    SUPPLIER sup{};
    // The name is still empty, so the identifier is used, and its read must stop at 32 characters
    // without a terminator.
    std::memset(sup.identifier, 'I', sizeof sup.identifier); // the whole field, no NUL
    EXPECT_EQ(SUPPLIER_GetDisplayName(sup), std::string(32, 'I'));
    std::strcpy(sup.name, "Acme");
    EXPECT_EQ(SUPPLIER_GetDisplayName(sup), "Acme");
    SUPPLIER none{};
    EXPECT_EQ(SUPPLIER_GetDisplayName(none), "");
}

TEST(CallParams, InformationItemsReadTheFields) {
    CALLPARAMS b;
    SUPPLIER sup{};
    std::strcpy(sup.identifier, "ACME-01");
    char dir[] = "c:\\orders";
    char answer[16] = "ready";
    CALLBLOCKSCOPE scope(&b, {nullptr, nullptr, nullptr, &sup, dir, nullptr, answer, 16});
    b.orderYear = 2026;
    b.orderWeek = -3;
    b.window = 77;
    b.objectId = 12;
    std::strcpy(b.orderFile, "c:\\orders\\o1.txt");
    struct Case {
        int id;
        std::string text;
    } cases[] = {{1, "c:\\orders"}, {2, "c:\\orders\\o1.txt"},
                 {3, "-3"},         {4, "2026"},
                 {5, "12"},         {6, "ACME-01"},
                 {7, "ready"},      {8, "16"},
                 {9, "77"}};
    for (const Case& c : cases)
        EXPECT_EQ(Info(b, c.id), c.text) << c.id;
    // Cut to the caller's size.
    EXPECT_EQ(Info(b, 2, 4), "c:\\");
}

TEST(CallParams, AnswerBufferTakesAtMostItsSizeAndDiesWithTheCall) {
    // Declared outside the inner block so that its copied handles outlive the scope.
    CALLPARAMS copy;
    char answer[8];
    std::memset(answer, 'z', sizeof answer);
    {
        CALLPARAMS b;
        CALLBLOCKSCOPE scope(&b, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, answer, 4});
        ASSERT_NE(scope.Handle(), 0);
        EXPECT_EQ(CALLBLOCK_Find(scope.Handle()), &b);
        EXPECT_EQ(b.answerSize, 4);
        // Size 4 keeps "ABC" and a terminator; the four 'z' bytes beyond stay untouched.
        EXPECT_EQ(b.SetInfo(7, "ABCDEF"), 1);
        EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
        for (int id : {0, 1, 2, 5, 8, 9})
            EXPECT_EQ(b.SetInfo(id, "x"), 0) << id;
        EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
        copy = b;
        // A handle of one kind names nothing as another kind.
        EXPECT_EQ(CALLBLOCK_Text(b.answerBuffer), nullptr);
        EXPECT_EQ(CALLBLOCK_Find(b.answerBuffer), nullptr);
    }
    // The answer array is still alive here, so a write through the stale handle would show in the
    // comparison below.
    EXPECT_EQ(copy.SetInfo(7, "x"), 0);
    EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
    EXPECT_EQ(Info(copy, 7), "");
    EXPECT_EQ(CALLBLOCK_LiveCount(), 0u);
}

TEST(CallParams, BlockWithoutAnswerBufferWritesNothing) {
    CALLPARAMS b;
    CALLBLOCKSCOPE scope(&b, {});
    EXPECT_EQ(b.answerBuffer, 0);
    // Handle 0 means no buffer: the text is dropped and the call still succeeds, whereas an
    // expired handle gives 0.
    EXPECT_EQ(b.SetInfo(7, "x"), 1);
    EXPECT_EQ(Info(b, 7), "");
    for (int32_t h : {0, -1, 12345, 0x7FFFFFFF}) {
        EXPECT_EQ(CALLBLOCK_Find(h), nullptr);
        EXPECT_EQ(CALLBLOCK_Scene(h), nullptr);
    }
}

} // namespace
