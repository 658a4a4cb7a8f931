// The hidden window thunk through liborvex.so: requests as bytes of any length, served on the
// current scene, with the answer in "doc1632.tmp" of the temporary folder; and the same
// through the window's copy-data message.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/keyword_engine.h"
#include "engine/api/thunk.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "platform/user/copydata.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

// Each test gets its own empty scene, made the current one, and an answer path that is cleared
// before and after. A file found at answer_ was therefore written by a request of the running
// test.
class Thunk : public FlatTest {
  protected:
    void SetUp() override {
        // calloc runs no constructor and leaves every byte of the scene zero before Create works
        // on it. TearDown pairs this with Destroy and then free, in that order.
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene_->mmPerUnit = 1.0;
        scene_->Create();
        SCENE_SetCurrent(scene_);
        char temp[MAX_PATH] = {};
        GetTempPathA(sizeof temp, temp);
        answer_ = platform::HostPath(temp) + "/doc1632.tmp";
        std::error_code ec;
        fs::remove(answer_, ec);
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        // The current scene is unset before its memory goes, so nothing can reach the freed record
        // through it.
        SCENE_SetCurrent(nullptr);
        if (scene_) scene_->Destroy();
        std::free(scene_);
        std::error_code ec;
        fs::remove(answer_, ec);
        platform::ui::ClearEvents();
        FlatTest::TearDown();
    }
    // A keyword request's bytes: class, "keyword(args)", the rest zero; `size` bytes in all.
    static std::vector<uint8_t> KeywordRequest(int16_t cls, const char* text, size_t size = 184) {
        // The buffer holds at least 184 bytes so that the fixed part can be filled even for a
        // shorter request; the final resize cuts it. A size of 200 leaves bytes 184 to 199 at
        // 0xCD, and a size of 100 drops the garbage at 144 as well.
        std::vector<uint8_t> bytes(std::max<size_t>(size, 184), 0xCD);
        std::memset(bytes.data(), 0, 184);
        std::memcpy(bytes.data(), &cls, sizeof cls);
        // The text starts at byte 2 and is copied without its NUL, the zeroed bytes ending it. It
        // may be at most 141 characters long, or the fill from byte 144 would follow it with no
        // zero between.
        std::memcpy(bytes.data() + 2, text, std::strlen(text));
        // The answer list's bytes are garbage from another program: never read.
        std::memset(bytes.data() + 144, 0x7F, 40);
        bytes.resize(size);
        return bytes;
    }
    std::string Answer() const { return ReadFile(answer_); }
    // Gives the engine's own expansion as the expected value, so the tests hold no fixed numbers.
    // The string is built up to the first NUL, as the answer file carries the value without one.
    std::string Expanded(const char* text) {
        LSCHAR out;
        out.Create(64, 1);
        orvex::ParseLine(scene_, text, &out);
        std::string s = static_cast<const char*>(out.UseItems());
        out.Destroy();
        return s;
    }

    SCENE* scene_ = nullptr;
    std::string answer_;
};

TEST_F(Thunk, AKeywordRequestAnswersWithItsBytesAndTheValue) {
    const std::vector<uint8_t> request = KeywordRequest(3504, "Width()");
    ASSERT_EQ(THUNK_ServeRequest(1, request.data(), request.size()), 1);
    const std::string width = Expanded("@Scene.Width()");
    // With an empty value the next comparison would pass on the echoed request alone.
    ASSERT_FALSE(width.empty());
    EXPECT_EQ(Answer(), std::string(request.begin(), request.end()) + width);
    struct stat st {};
    ASSERT_EQ(::stat(answer_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private file";
    // A longer request is written whole before the value.
    const std::vector<uint8_t> longer = KeywordRequest(3504, "Width()", 200);
    ASSERT_EQ(THUNK_ServeRequest(1, longer.data(), longer.size()), 1);
    EXPECT_EQ(Answer(), std::string(longer.begin(), longer.end()) + width);
}

TEST_F(Thunk, BadRequestsAnswerZeroAndWriteNothing) {
    const std::vector<uint8_t> unknown = KeywordRequest(3504, "NoSuchKeyword()");
    const std::vector<uint8_t> shortKeyword = KeywordRequest(3504, "Width()", 100);
    std::vector<uint8_t> list(300, 0);
    // The count sits at byte 280 and the entries start at 282, so this list claims 30,000 entries
    // with only 18 bytes behind the count.
    const int16_t claimed = 30000;
    std::memcpy(list.data() + 280, &claimed, sizeof claimed);
    std::vector<uint8_t> negative(300, 0);
    const int16_t minus = -1;
    std::memcpy(negative.data() + 280, &minus, sizeof minus);
    // One byte short: the 16-bit count takes bytes 280 and 281, and a size of 281 ends in the
    // middle of it.
    const std::vector<uint8_t> shortList(281, 0);
    struct Case {
        uint32_t kind;
        const std::vector<uint8_t>* bytes;
    } cases[] = {{1, &unknown},   {1, &shortKeyword}, {2, &list},   {2, &negative},
                 {2, &shortList}, {0, &unknown},      {3, &unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(THUNK_ServeRequest(c.kind, c.bytes->data(), c.bytes->size()), 0);
        // Looked at after each case, so a file written by one of them is reported under that
        // case's kind.
        EXPECT_FALSE(fs::exists(answer_));
    }
    // A null pointer with a plausible size, then a valid pointer with size zero: each half of the
    // pair is refused by itself.
    EXPECT_EQ(THUNK_ServeRequest(1, nullptr, 184), 0);
    EXPECT_EQ(THUNK_ServeRequest(1, unknown.data(), 0), 0);
    // Without a current scene nothing is served.
    SCENE_SetCurrent(nullptr);
    const std::vector<uint8_t> width = KeywordRequest(3504, "Width()");
    EXPECT_EQ(THUNK_ServeRequest(1, width.data(), width.size()), 0);
}

TEST_F(Thunk, AnObjectListRequestAnswersWithItsBytes) {
    std::vector<uint8_t> request(282 + 32, 0);
    const int16_t heading = -1, count = 1;
    std::memcpy(request.data() + 130, &heading, sizeof heading);
    std::memcpy(request.data() + 280, &count, sizeof count);
    // The request asks for heading -1 both times; only the scene's own context changes between
    // refusal and answer.
    scene_->keywordContext.heading = 0; // a heading the scene does not have
    EXPECT_EQ(THUNK_ServeRequest(2, request.data(), request.size()), 0);
    scene_->keywordContext.heading = -1;
    ASSERT_EQ(THUNK_ServeRequest(2, request.data(), request.size()), 1);
    EXPECT_EQ(Answer(), std::string(request.begin(), request.end())) << "a scene without objects";
}

TEST_F(Thunk, TheAnswerFileReplacesALinkInsteadOfWritingThroughIt) {
    const std::string victim = Engine("victim.txt");
    WriteFile(victim, "keep");
    std::error_code ec;
    // The link takes the very name of the answer file. SetUp has removed any earlier file there,
    // without which creating the link would fail.
    fs::create_symlink(victim, answer_, ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::vector<uint8_t> request = KeywordRequest(3504, "Width()");
    ASSERT_EQ(THUNK_ServeRequest(1, request.data(), request.size()), 1);
    // Both checks are needed: the target keeps its text, and the name now belongs to a plain file
    // holding the answer.
    EXPECT_EQ(ReadFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(answer_));
    fs::remove(victim, ec);
}

TEST_F(Thunk, TheWindowServesTheCopyDataMessage) {
    THUNK_RegisterClass(0);
    const HWND window = THUNK_CreateWindow();
    ASSERT_NE(window, HWND(0));
    const std::vector<uint8_t> request = KeywordRequest(3504, "Width()");
    // The fields are the request kind, the byte count and the bytes, the same three values that
    // THUNK_ServeRequest takes directly.
    COPYDATASTRUCT copy{1, DWORD(request.size()), request.data()};
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, &copy), 1);
    EXPECT_EQ(Answer().size(), request.size() + Expanded("@Scene.Width()").size());
    copy.dwData = 9;
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, &copy), 0);
    EXPECT_EQ(SendMessageA(window, WM_COPYDATA, 0, LPARAM(12345)), 0) << "no lent record";
    THUNK_CloseWindow(window);
    EXPECT_FALSE(IsWindow(window));
    // Closing no window must simply return; there is no result to check.
    THUNK_CloseWindow(0);
}

} // namespace

// The answer file hands each entry's object rank on in 16 bits: a list that names an object
// past rank 32,767 is refused whole, with a message, rather than answered with entries naming
// other objects or none.
TEST_F(Thunk, AnObjectListPastTheShortRanksIsRefusedWithAMessage) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    o.quantity = 100;
    o.mmPerUnit = 1.0;
    o.blockFlags = kObjBlockPriced;
    scene_->keywordContext.heading = -1;
    // The extra keys are a list of clusters kept beside the objects. The lambda below adds one
    // empty cluster with each object, so both lists grow in step.
    auto* keys = reinterpret_cast<VLIST*>(scene_->UseMember(kMemberExtraKeyClusters));
    auto grow = [&](int n) {
        // Adds only what is missing, so the later call for 32,769 appends a single object. A
        // failed assertion returns from the lambda, which keeps the loop from running on forever.
        while (scene_->GetObjectNb() < n) {
            o.order = o.id = scene_->GetObjectNb();
            ASSERT_TRUE(scene_->UseMember(kMemberObjects)->AddItem(&o));
            ASSERT_TRUE(keys->AddCluster(nullptr, 0));
        }
    };
    std::vector<uint8_t> request(282, 0);
    const int16_t heading = -1;
    std::memcpy(request.data() + 130, &heading, sizeof heading);

    // Every rank fits: each entry as a 16-bit reader knows it, its last four bytes zero.
    grow(32768);
    // 32,768 objects have the ranks 0 to 32,767, the last being the largest value a signed 16-bit
    // field holds.
    ASSERT_EQ(THUNK_ServeRequest(2, request.data(), request.size()), 1);
    const std::string answer = Answer();
    // The request's 282 bytes come first, then 16 bytes for each object: 282 + 524,288 = 524,570.
    ASSERT_EQ(answer.size(), request.size() + 32768 * 16);
    std::vector<char> named(32768, 0);
    int wide = 0;
    for (size_t at = request.size(); at < answer.size(); at += 16) {
        int16_t rank = 0;
        int32_t tail = 0;
        std::memcpy(&rank, answer.data() + at, sizeof rank);
        std::memcpy(&tail, answer.data() + at + 12, sizeof tail);
        // Ranks are marked rather than counted: if one came twice, another would stay unmarked and
        // the total would fall below 32,768. A non-negative 16-bit rank cannot index past the
        // vector.
        if (rank >= 0) named[size_t(rank)] = 1;
        if (tail != 0) ++wide;
    }
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(std::count(named.begin(), named.end(), 1), 32768);
    // No message so far, so the one expected at the end can only come from the refused request.
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);

    // One object more: no answer, and the designer is told.
    grow(32769);
    std::error_code ec;
    // The first answer has to go, or the check for a missing file would find it.
    fs::remove(answer_, ec);
    EXPECT_EQ(THUNK_ServeRequest(2, request.data(), request.size()), 0);
    EXPECT_FALSE(fs::exists(answer_));
    EXPECT_NE(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
}
