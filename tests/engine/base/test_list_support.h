// Helpers shared by the LIST tests: building lists from texts and values, reading them back,
// and recording the message boxes the engine shows.
#pragma once

#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "platform/kernel/heap.h"
#include "tests/engine/base/test_box_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace listtest {

using boxtest::Box;
using boxtest::BoxAnswer;
using boxtest::Boxes;
using boxtest::RecordBox;

// Installs the box recorder and checks that a test leaves no heap block behind.
class ListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        boxtest::StartRecordingBoxes();
        blocksAtStart_ = platform::HeapLiveBlocks();
    }
    void TearDown() override {
        platform::HeapClearFailures();
        for (LIST* l : owned_)
            l->Destroy();
        orvex::SetMessageBoxHook(nullptr);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocksAtStart_) << "heap blocks leaked";
    }
    // A list destroyed at the end of the test.
    LIST& Make(int step, int size) {
        lists_.emplace_back(new LIST);
        LIST& l = *lists_.back();
        l.Create(step, size);
        owned_.push_back(&l);
        return l;
    }
    // A list of one-byte items holding the characters of text (no NUL).
    LIST& Chars(const std::string& text, int step = 4) {
        LIST& l = Make(step, 1);
        EXPECT_EQ(l.AddItems(text.data(), int(text.size())), 1);
        return l;
    }

  private:
    size_t blocksAtStart_ = 0;
    std::vector<std::unique_ptr<LIST>> lists_;
    std::vector<LIST*> owned_;
};

// The items of a one-byte list as a string (NULs included).
inline std::string Text(const LIST& l) {
    std::string s;
    for (int i = 0; i < l.count; ++i) {
        char c = 0;
        EXPECT_EQ(l.GetItem(&c, i, 0), 1);
        s += c;
    }
    return s;
}

template <class T> std::vector<T> Values(const LIST& l) {
    std::vector<T> v(size_t(l.count));
    if (l.count) {
        EXPECT_EQ(l.GetItems(v.data(), 0, l.count, 0), 1);
    }
    return v;
}

inline size_t BlockSize(const LIST& l) {
    return l.data ? GlobalSize(l.data) : 0;
}

} // namespace listtest
