// The photo renderer's TGA reader: the depths and row orders it reads, and every damaged or
// oversized file it refuses, from memory and from files.
#include "platform/kernel/paths.h"
#include "platform/outside/ok/ok_tga.h"
#include "tests/platform/outside/ok_test_scene.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

using namespace oktest;
using okr::TgaImage;
using okr::TgaResult;

namespace {

// Each texel is 0xAARRGGBB. The alpha bytes differ on purpose (FF, 80, 00, 01), so a 32-bit read
// must carry them through while a 24-bit read must replace them with FF.
const std::vector<uint32_t> kTexels = {0xFF112233u, 0x80445566u, 0x00778899u,
                                       0xFFAABBCCu, 0x01DDEEFFu, 0xFF010203u};

// Runs the in-memory decoder on a byte string, which lets the tests build and patch files as
// std::string. The size is passed explicitly, so zero bytes inside the file do not end it.
TgaResult Decode(const std::string& bytes, TgaImage* image, int maxSide = 8192) {
    return okr::DecodeTga(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), maxSide,
                          image);
}

TEST(OkTga, ReadsDepthsAndRowOrders) {
    // Three columns, two rows; our texels run from the bottom row.
    struct Case {
        int depth;
        bool topDown;
        // Type 3 is grey and type 2 is true colour. The last case gives 8 bits under type 2 and
        // must still be read as grey.
        int type;
    } cases[] = {{24, false, 2}, {24, true, 2}, {32, false, 2}, {32, true, 2},
                 {8, false, 3},  {8, true, 3},  {8, false, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.depth) + (k.topDown ? " top-down" : " bottom-up") + " type " +
                     std::to_string(k.type));
        TgaImage image;
        ASSERT_EQ(Decode(Tga(3, 2, k.depth, kTexels, k.topDown, k.type), &image), TgaResult::Ok);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 2);
        // Only the 32-bit cases report alpha; 24-bit and grey images come out opaque.
        EXPECT_EQ(image.alpha, k.depth == 32);
        ASSERT_EQ(image.texels.size(), 6u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // The decoded image starts at the top row while kTexels starts at the bottom, so
                // the row is flipped here. For x = 1, y = 0 the index is (1 - 0) * 3 + 1 = 4,
                // which is 0x01DDEEFF. The same formula serves both row orders, since the stored
                // order must not show in the result.
                const uint32_t given = kTexels[size_t((1 - y) * 3 + x)];
                // Grey repeats the low byte in red, green and blue: 0xFF112233 gives 0x33 *
                // 0x010101 = 0x333333, then FF on top as alpha, so 0xFF333333.
                uint32_t expected;
                if (k.depth == 32)
                    expected = given;
                else if (k.depth == 24)
                    expected = given | 0xFF000000u;
                else
                    expected = 0xFF000000u | (given & 0xFF) * 0x010101u;
                EXPECT_EQ(image.texels[size_t(y * 3 + x)], expected) << x << "," << y;
            }
    }
}

TEST(OkTga, SkipsIdentificationAndColourMap) {
    std::string file = Tga(3, 2, 24, kTexels);
    TgaImage plain;
    ASSERT_EQ(Decode(file, &plain), TgaResult::Ok);
    // Five bytes of identification and a colour map of two 24-bit entries before the pixels.
    file[0] = 5;
    // Byte 1 announces a colour map although the image itself stays true colour, so the map has to
    // be stepped over and not applied.
    file[1] = 1;
    file[5] = 2;
    file[7] = 24;
    // The 18-byte header is followed by 5 identification bytes and 2 * 3 = 6 map bytes. A reader
    // that missed either block would take the filler for pixels and differ from the plain image.
    file.insert(18, std::string(5 + 6, 'x'));
    TgaImage image;
    ASSERT_EQ(Decode(file, &image), TgaResult::Ok);
    EXPECT_EQ(image.texels, plain.texels);
    // Right to left: the columns turn over.
    file = Tga(3, 2, 24, kTexels);
    // Bit 0x10 of the descriptor byte means columns run right to left. It is or-ed in so that the
    // row-order bit keeps its value.
    file[17] = char(file[17] | 0x10);
    ASSERT_EQ(Decode(file, &image), TgaResult::Ok);
    EXPECT_EQ(image.texels[0], plain.texels[2]);
    EXPECT_EQ(image.texels[2], plain.texels[0]);
}

TEST(OkTga, RefusesDamagedFiles) {
    const std::string good = Tga(3, 2, 24, kTexels);
    // Copies the good file and overwrites one header byte, so each case departs from a readable
    // file only where it says.
    auto with = [&](size_t at, int value) {
        std::string f = good;
        f[at] = char(value);
        return f;
    };
    struct Case {
        const char* name;
        std::string bytes;
        TgaResult expected;
        // The limit varies by case so that the intact three-column file can itself be refused,
        // with a limit of 2.
        int maxSide;
    } cases[] = {
        {"empty", "", TgaResult::Truncated, 8192},
        {"header cut", good.substr(0, 17), TgaResult::Truncated, 8192},
        {"last pixel byte cut", good.substr(0, good.size() - 1), TgaResult::Truncated, 8192},
        {"pixels missing", good.substr(0, 18), TgaResult::Truncated, 8192},
        {"identification past the end", with(0, 255), TgaResult::Truncated, 8192},
        {"colour map past the end",
         [&] {
             // The map length is little-endian in bytes 5 and 6: 65535 entries of 32 bits make
             // 262140 bytes, far more than the file holds.
             std::string f = with(1, 1);
             f[5] = char(0xFF);
             f[6] = char(0xFF);
             f[7] = 32;
             return f;
         }(),
         TgaResult::Truncated, 8192},
        {"colour map kind 2", with(1, 2), TgaResult::BadHeader, 8192},
        {"colour mapped", with(2, 1), TgaResult::Unsupported, 8192},
        {"run-length", with(2, 10), TgaResult::Unsupported, 8192},
        {"no image", with(2, 0), TgaResult::Unsupported, 8192},
        {"16 bits", with(16, 16), TgaResult::Unsupported, 8192},
        {"grey of 24 bits", with(2, 3), TgaResult::Unsupported, 8192},
        {"interleaved", with(17, 0x40), TgaResult::Unsupported, 8192},
        {"width 0",
         [&] {
             // Width takes two bytes, low one first, and both must be zero for the width to be 0.
             // Height in bytes 14 and 15 works the same way.
             std::string f = with(12, 0);
             f[13] = 0;
             return f;
         }(),
         TgaResult::BadHeader, 8192},
        {"height 0",
         [&] {
             std::string f = with(14, 0);
             f[15] = 0;
             return f;
         }(),
         TgaResult::BadHeader, 8192},
        {"wider than the limit", good, TgaResult::TooLarge, 2},
        {"65535 x 65535",
         [&] {
             std::string f = good;
             // Both sides become 65535. The pixels are missing too, yet the expected answer is
             // TooLarge, so the side limit has to be checked before the amount of data.
             f[12] = f[13] = f[14] = f[15] = char(0xFF);
             return f;
         }(),
         TgaResult::TooLarge, 8192},
        {"8192 x 8192 announced, 6 pixels there",
         [&] {
             std::string f = good;
             f[12] = f[14] = 0;
             // A high byte of 0x20 over a low byte of 0 gives 0x2000 = 8192. That equals the limit
             // and is allowed, so the refusal comes from the data: 8192 * 8192 * 3 = 201326592
             // bytes announced against 18 present.
             f[13] = f[15] = 0x20;
             return f;
         }(),
         TgaResult::Truncated, 8192},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TgaImage image;
        // An arbitrary mark that no case could decode to; finding it afterwards shows that a
        // refused file wrote nothing into the caller's image.
        image.width = 77;
        EXPECT_EQ(Decode(k.bytes, &image, k.maxSide), k.expected);
        EXPECT_EQ(image.width, 77) << "the image is left alone";
        EXPECT_TRUE(image.texels.empty());
    }
}

TEST(OkTga, ReadsFilesThroughThePlatform) {
    const std::string folder = testsupport::MakeTestFolder("oktga");
    // At 32 bits the six texels take 24 bytes, so the case cut by 3 bytes still holds 21 of them
    // and must be refused rather than partly read.
    const std::string good = Tga(3, 2, 32, kTexels);
    struct Case {
        const char* name;
        std::string bytes;
        TgaResult expected;
    } cases[] = {
        {"whole", good, TgaResult::Ok},
        {"with bytes after the pixels", good + "trailer", TgaResult::Ok},
        {"cut in the pixels", good.substr(0, good.size() - 3), TgaResult::Truncated},
        {"cut in the header", good.substr(0, 10), TgaResult::Truncated},
        {"empty", "", TgaResult::Truncated},
        {"8192 x 8192 announced, 6 pixels there",
         [&] {
             std::string f = good;
             f[12] = f[14] = 0;
             f[13] = f[15] = 0x20;
             return f;
         }(),
         TgaResult::Truncated},
        {"compressed",
         [&] {
             std::string f = good;
             f[2] = 10;
             return f;
         }(),
         TgaResult::Unsupported},
    };
    // The in-memory decode is the reference: a file read through the platform has to give the same
    // texels, with or without bytes after the pixels.
    TgaImage expected;
    ASSERT_EQ(Decode(good, &expected), TgaResult::Ok);
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The counter gives each case its own file, so no case can read what an earlier one wrote.
        const std::string host = folder + "/f" + std::to_string(n++) + ".tga";
        testsupport::WriteHostFile(host, k.bytes);
        TgaImage image;
        // The path pointer is used within this one expression, so a temporary string behind it
        // lives until the call has returned.
        EXPECT_EQ(okr::LoadTgaFile(platform::EnginePath(host).c_str(), 8192, &image), k.expected);
        if (k.expected == TgaResult::Ok) {
            EXPECT_EQ(image.texels, expected.texels);
            EXPECT_TRUE(image.alpha);
        }
    }
    // A missing file, an empty path and a null path all answer Unreadable, unlike the existing but
    // empty file above, which opens and is Truncated.
    TgaImage image;
    EXPECT_EQ(okr::LoadTgaFile(platform::EnginePath(folder + "/none.tga").c_str(), 8192, &image),
              TgaResult::Unreadable);
    EXPECT_EQ(okr::LoadTgaFile("", 8192, &image), TgaResult::Unreadable);
    EXPECT_EQ(okr::LoadTgaFile(nullptr, 8192, &image), TgaResult::Unreadable);
    std::filesystem::remove_all(folder);
}

} // namespace
