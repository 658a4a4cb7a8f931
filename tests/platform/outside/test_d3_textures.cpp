// The interactive renderer's textures: images read from memory (TGA and packed DIB) and from
// platform file handles, the handles of its texture table, and what damaged images give.
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/outside/d3/d3_image.h"
#include "tests/platform/outside/d3_test_scene.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace d3test;
using oktest::Bgra;
using oktest::Tga;

namespace {

// Rows of a DIB from bytes, each padded to four.
std::string Rows(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& r : rows) {
        out += r;
        // The outer % 4 keeps a row that already fills four bytes from gaining four more: 9 bytes
        // gain 3, 1 byte gains 3, and 8 bytes gain none.
        out.append((4 - r.size() % 4) % 4, '\0');
    }
    return out;
}

// Keeps the image beside the result, so a test can also check what a refused decode left in it.
struct Decoded {
    d3r::ImageResult result;
    d3r::Image image;
};
// The length is passed apart from the pointer because image bytes may hold zeros. A test can lower
// maxSide to reach the size limit with a tiny picture.
Decoded DecodeOf(const std::string& bytes, int maxSide = kD3MaxSide) {
    Decoded d;
    d.result = d3r::DecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                maxSide, &d.image);
    return d;
}

TEST(D3Image, PackedDibsOfEachDepth) {
    // Two rows of three pixels each; the expected texels from the bottom row up.
    struct Case {
        const char* what;
        std::string dib;
        // Each texel is 0xAARRGGBB. Sources that carry no alpha are expected with FF on top.
        std::vector<uint32_t> texels; // rows from the bottom
        bool alpha;
    };
    // Entries are 0xRRGGBB, so index 1 must decode to 0xFF405060. Four entries are fewer than 4 or
    // 8 bits can address, hence the explicit count of 4 in those cases.
    const std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    // In the 1 bit case the highest bit is the leftmost pixel: 0xA0 is 1010 0000, giving white,
    // black, white, and 0x40 gives black, white, black. Rows holding a zero byte need an explicit
    // length, since a plain literal ends at the first zero. "\x03\x09\x00" is therefore only two
    // bytes long, and the padding from Rows supplies its third index, 0. Colour bytes are stored
    // blue first, so 01 02 03 becomes 0xFF030201.
    const Case cases[] = {
        {"1 bit",
         PackedDib(3, 2, 1, {0x000000, 0xFFFFFF}, Rows({"\xA0", "\x40"})),
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000},
         false},
        {"4 bits",
         PackedDib(3, 2, 4, palette, Rows({std::string("\x01\x20", 2), std::string("\x32\x10", 2)}),
                   0, 4),
         {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFF708090, 0xFF405060},
         false},
        {"8 bits, a short table, an index beyond it black",
         PackedDib(3, 2, 8, palette, Rows({std::string("\x00\x01\x02", 3), "\x03\x09\x00"}), 0, 4),
         {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFF000000, 0xFF102030},
         false},
        {"24 bits",
         PackedDib(3, 2, 24, {},
                   Rows({std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9),
                         std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19", 9)})),
         {0xFF030201, 0xFF060504, 0xFF090807, 0xFF131211, 0xFF161514, 0xFF191817},
         false},
        {"24 bits from the top",
         PackedDib(3, -2, 24, {},
                   Rows({std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9),
                         std::string("\x11\x12\x13\x14\x15\x16\x17\x18\x19", 9)})),
         {0xFF131211, 0xFF161514, 0xFF191817, 0xFF030201, 0xFF060504, 0xFF090807},
         false},
        {"32 bits with alpha",
         PackedDib(3, 2, 32, {},
                   std::string("\x01\x02\x03\x80\x04\x05\x06\xFF\x07\x08\x09\x00"
                               "\x11\x12\x13\x10\x14\x15\x16\x20\x17\x18\x19\x30",
                               24)),
         {0x80030201, 0xFF060504, 0x00090807, 0x10131211, 0x20161514, 0x30191817},
         true},
        {"32 bits without alpha: opaque",
         PackedDib(3, 2, 32, {}, std::string(24, '\0')),
         {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000},
         false},
    };
    for (const Case& k : cases) {
        const Decoded d = DecodeOf(k.dib);
        // Stops the test on a failed decode, as the comparisons below would only repeat the
        // failure.
        ASSERT_EQ(d.result, d3r::ImageResult::Ok) << k.what;
        EXPECT_EQ(d.image.width, 3) << k.what;
        EXPECT_EQ(d.image.height, 2) << k.what;
        EXPECT_EQ(d.image.texels, k.texels) << k.what;
        EXPECT_EQ(d.image.alpha, k.alpha) << k.what;
    }
    // A TGA goes to the TGA reader.
    const Decoded tga = DecodeOf(Tga(1, 2, 24, {Bgra(RGB(1, 2, 3)), Bgra(RGB(4, 5, 6))}));
    ASSERT_EQ(tga.result, d3r::ImageResult::Ok);
    // Tga is given its rows from the top while the image holds them from the bottom, so the second
    // colour comes first.
    EXPECT_EQ(tga.image.texels, (std::vector<uint32_t>{0xFF040506, 0xFF010203}));
}

TEST(D3Image, DamagedImagesAreRefused) {
    // Two pixels of three bytes make 6, padded to 8, so two rows take 16 bytes. Cutting the last
    // byte below removes only padding, and that must already count as truncated.
    const std::string dib24 = PackedDib(2, 2, 24, {}, std::string(16, '\x7F'));
    const std::string tga = Tga(2, 2, 24, std::vector<uint32_t>(4, 0xFF102030));
    // Takes the string by value, so the good image stays intact for the other cases. The value is
    // written low byte first, as DIB headers store it: 0x80000000 becomes 00 00 00 80.
    auto withDword = [](std::string s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
        d3r::ImageResult expected;
    };
    // In the DIB header the width is at offset 4, the height at 8, the planes at 12 and the count
    // of table entries at 32. A negative height is legal and means rows from the top, so -(limit +
    // 1) is too large rather than malformed. The most negative height has no positive counterpart
    // in 32 bits and is a bad header. A depth of 1 bit addresses two colours, so a table of three
    // is refused.
    const Case cases[] = {
        {"nothing", "", d3r::ImageResult::BadHeader},
        {"shorter than a DIB header", dib24.substr(0, 30), d3r::ImageResult::BadHeader},
        {"shorter than a TGA header", tga.substr(0, 10), d3r::ImageResult::Truncated},
        {"DIB pixels cut short", dib24.substr(0, dib24.size() - 1), d3r::ImageResult::Truncated},
        {"TGA pixels cut short", tga.substr(0, tga.size() - 1), d3r::ImageResult::Truncated},
        {"DIB width beyond the limit", withDword(dib24, 4, kD3MaxSide + 1),
         d3r::ImageResult::TooLarge},
        {"DIB height beyond the limit", withDword(dib24, 8, uint32_t(-(kD3MaxSide + 1))),
         d3r::ImageResult::TooLarge},
        {"DIB of the most negative height", withDword(dib24, 8, 0x80000000u),
         d3r::ImageResult::BadHeader},
        {"DIB of no width", withDword(dib24, 4, 0), d3r::ImageResult::BadHeader},
        {"DIB of negative width", withDword(dib24, 4, uint32_t(-2)), d3r::ImageResult::BadHeader},
        {"DIB compressed", PackedDib(2, 2, 8, {}, std::string(8, '\0'), 1, 0),
         d3r::ImageResult::Unsupported},
        {"DIB of 16 bits", PackedDib(2, 2, 16, {}, std::string(8, '\0')),
         d3r::ImageResult::Unsupported},
        {"DIB table larger than its depth",
         PackedDib(2, 2, 1, std::vector<uint32_t>(3, 0), std::string(8, '\0'), 0, 3),
         d3r::ImageResult::BadHeader},
        {"DIB of huge table", withDword(dib24, 32, 0xFFFFFFFFu), d3r::ImageResult::BadHeader},
        {"DIB of two planes", PackedDib(2, 2, 24, {}, std::string(16, '\0')).replace(12, 1, "\2"),
         d3r::ImageResult::BadHeader},
        {"TGA of sides beyond the limit", Tga(2, 2, 24, std::vector<uint32_t>(4, 0)),
         d3r::ImageResult::TooLarge},
        {"TGA run-length coded", Tga(2, 2, 24, std::vector<uint32_t>(4, 0), false, 10),
         d3r::ImageResult::Unsupported},
    };
    for (const Case& k : cases) {
        // The case is recognised by its text, so renaming it in the table means renaming it here.
        // Under the ordinary limit its 2 x 2 image would decode.
        const int maxSide = std::string(k.what) == "TGA of sides beyond the limit" ? 1 : kD3MaxSide;
        const Decoded d = DecodeOf(k.bytes, maxSide);
        EXPECT_EQ(d.result, k.expected) << k.what;
        // A refusal must not leave partly decoded pixels behind.
        EXPECT_TRUE(d.image.texels.empty()) << k.what;
        // The library's entry point gives no texture for them (the limit there is its own).
        if (maxSide == kD3MaxSide) {
            EXPECT_EQ(d3_CreateTextureFromFileInMemory(k.bytes.data(), int(k.bytes.size())), 0u)
                << k.what;
        }
    }
    // A size that says less than the bytes there are is what counts.
    EXPECT_EQ(d3_CreateTextureFromFileInMemory(dib24.data(), int(dib24.size()) - 1), 0u);
    EXPECT_EQ(d3_CreateTextureFromFileInMemory(dib24.data(), 0), 0u);
    // A negative size has to be caught while still signed; converted to an unsigned length it
    // would be enormous.
    EXPECT_EQ(d3_CreateTextureFromFileInMemory(dib24.data(), -5), 0u);
    EXPECT_EQ(d3_CreateTextureFromFileInMemory(nullptr, 100), 0u);
    // A TGA larger than the library's limit.
    std::string huge = Tga(1, 1, 8, {0});
    // A TGA header holds the width in bytes 12 and 13, low byte first. The height stays 1, so the
    // width alone breaks the limit.
    huge[12] = char((kD3MaxSide + 1) & 0xFF);
    huge[13] = char((kD3MaxSide + 1) >> 8);
    EXPECT_EQ(d3_CreateTextureFromFileInMemory(huge.data(), int(huge.size())), 0u);
}

// Releases what a test created, because the texture table is shared by the whole process and a
// leftover would take room from later tests.
class D3Textures : public ::testing::Test {
  protected:
    void TearDown() override {
        // Some of these handles were already released by the test through copies. That is harmless
        // only because releasing a stale handle does nothing, which HandlesAreCheckedOnRelease
        // verifies.
        for (uint32_t& t : made_)
            d3_ReleasePointer(&t, 1);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    // Returns 0 when the library gives no texture, and records only real handles for TearDown.
    uint32_t Make(int side = 1) {
        const std::string tga = Tga(side, side, 24, std::vector<uint32_t>(size_t(side * side), 0));
        const uint32_t t = d3_CreateTextureFromFileInMemory(tga.data(), int(tga.size()));
        if (t) made_.push_back(t);
        return t;
    }
    std::vector<uint32_t> made_;
    std::string folder_;
};

TEST_F(D3Textures, HandlesAreCheckedOnRelease) {
    const uint32_t a = Make();
    const uint32_t b = Make();
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);

    // Releasing sets the caller's variable to 0, so copies are passed and a keeps its value for
    // the comparisons below.
    uint32_t copy = a, again = a;
    d3_ReleasePointer(&copy, 1);
    EXPECT_EQ(copy, 0u);
    // Released twice: the second time names nothing and is left alone.
    d3_ReleasePointer(&again, 1);
    EXPECT_EQ(again, 0u);
    // The slot made free is taken again under another handle; the old one stays stale and
    // releasing it leaves the new texture alone.
    const uint32_t c = Make();
    ASSERT_NE(c, 0u);
    EXPECT_NE(c, a);
    uint32_t stale = a;
    d3_ReleasePointer(&stale, 1);
    EXPECT_EQ(stale, 0u);
    const uint32_t d = Make();
    EXPECT_NE(d, c) << "c is still alive: its slot is not given out again";
    // Unknown handles, and a null pointer.
    for (uint32_t unknown : {0u, 0xFFFFFFFFu, 0x0001FFFFu, b ^ 0xFFFF0000u}) {
        // The last value in the list has b's slot in its low 16 bits but every upper bit flipped:
        // 0x00010002 would become 0xFFFE0002. A lookup by slot alone would wrongly release b here.
        uint32_t u = unknown;
        d3_ReleasePointer(&u, 1);
        EXPECT_EQ(u, 0u);
    }
    d3_ReleasePointer(nullptr, 1);
    // b survived all of that: releasing it once more still finds it, and a new texture then
    // reuses its slot.
    const uint32_t bSlot = b & 0xFFFFu;
    uint32_t bb = b;
    d3_ReleasePointer(&bb, 1);
    const uint32_t e = Make();
    // The low half names the slot and must be the same again; the whole handle must still differ,
    // or an old copy of b would reach the new texture.
    EXPECT_EQ(e & 0xFFFFu, bSlot);
    EXPECT_NE(e, b);
}

TEST_F(D3Textures, AtMostTheTableLimitAlive) {
    // Fill the table up from whatever is alive now.
    std::vector<uint32_t> mine;
    for (;;) {
        const uint32_t t = Make();
        if (!t) break;
        mine.push_back(t);
        // Also ends the loop should the library never refuse a texture.
        ASSERT_LE(mine.size(), size_t(kD3MaxTextures)) << "the table grows past its limit";
    }
    // Leaves room for up to eight textures that were alive before the test began.
    EXPECT_GE(mine.size(), size_t(kD3MaxTextures) - 8);
    EXPECT_EQ(Make(), 0u);
    // One released makes room for one.
    uint32_t one = mine.back();
    // Only the local copy becomes 0; made_ still holds the stale value, which TearDown releases
    // again without effect.
    d3_ReleasePointer(&one, 1);
    EXPECT_NE(Make(), 0u);
    EXPECT_EQ(Make(), 0u);
}

TEST_F(D3Textures, FromAPlatformFileFromItsPosition) {
    folder_ = testsupport::MakeTestFolder("d3tex");
    const std::string image = Tga(2, 1, 24, {Bgra(RGB(9, 8, 7)), Bgra(RGB(6, 5, 4))});
    const std::string host = folder_ + "/t.dat";
    testsupport::WriteHostFile(host, "HEADER" + image);
    const std::string path = platform::EnginePath(host);
    HFILE f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    // From the start the six bytes before make no image.
    EXPECT_EQ(d3_CreateTextureFromFile(f), 0u);
    // Origin 0 counts from the start of the file, so the failed attempt above does not matter,
    // wherever it left the position. Six is the length of "HEADER".
    ASSERT_EQ(_llseek(f, 6, 0), 6);
    const uint32_t t = d3_CreateTextureFromFile(f);
    EXPECT_NE(t, 0u);
    // EXPECT_NE lets the test go on after a failure, so a 0 must be kept out of the list.
    if (t) made_.push_back(t);
    _lclose(f);
    // f still holds the old number, and nothing has been opened since that could have taken it
    // over.
    EXPECT_EQ(d3_CreateTextureFromFile(f), 0u) << "a closed handle";
    EXPECT_EQ(d3_CreateTextureFromFile(-1), 0u);
    EXPECT_EQ(d3_CreateTextureFromFile(12345), 0u);
    // A file cut short.
    testsupport::WriteHostFile(host, image.substr(0, image.size() - 2));
    // This time the image begins at the first byte, so the two missing bytes are the only reason
    // for a refusal.
    f = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(d3_CreateTextureFromFile(f), 0u);
    _lclose(f);
}

} // namespace
