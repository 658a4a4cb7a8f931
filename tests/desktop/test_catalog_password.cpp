// The stored form of catalogue passwords: decoding by the key and alphabet, the forms that do
// not decode, and the encoder that the demo installation writes with.
#include "desktop/client/catalog_password.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using dovrelia::DecodeStoredPassword;
using dovrelia::EncodeStoredPassword;
using dovrelia::PasswordCodec;

PasswordCodec PlainCodec() {
    PasswordCodec codec;
    codec.key = "0123456789";
    codec.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    return codec;
}

TEST(CatalogPassword, DecodesByKeyAndAlphabet) {
    const PasswordCodec plain = PlainCodec();
    const struct {
        const char* stored;
        const char* password;
    } cases[] = {
        {"1.4", "AB"}, {"26.43", "Z9"}, {"26.44", "Z"}, {"40", ""}, {"1", "A"},
        // The remainder of the number before, not of the position: 11 - 0 - 0 = 11 ("K"),
        // then 12 - 1 - 1 = 10 ("J").
        {"11.12", "KJ"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeStoredPassword(c.stored, plain), c.password) << c.stored;
    EXPECT_EQ(DecodeStoredPassword("", plain), "JQW");
    PasswordCodec noDefault = plain;
    noDefault.defaultPassword.clear();
    EXPECT_EQ(DecodeStoredPassword("", noDefault), "");
    EXPECT_EQ(DecodeStoredPassword(""), "JQW");
}

TEST(CatalogPassword, FormsThatDoNotDecode) {
    const char* const bad[] = {"DOV.INI read error", "0", "1..2", "-3", "99999999999", "1.",
                               ".1", "1.2.3.4.5.6.7.8.9.10.11", "1 .2", "2147483648", "1,2"};
    for (const char* stored : bad) {
        EXPECT_FALSE(DecodeStoredPassword(stored, PlainCodec())) << stored;
        EXPECT_FALSE(DecodeStoredPassword(stored)) << stored;
    }
    // Ten numbers are still a password (of no character here: every position is above 36).
    EXPECT_EQ(DecodeStoredPassword("50.50.50.50.50.50.50.50.50.50", PlainCodec()), "");
    EXPECT_FALSE(DecodeStoredPassword("50.50.50.50.50.50.50.50.50.50.50", PlainCodec()));
    // A later position below 1 spoils the whole form.
    EXPECT_FALSE(DecodeStoredPassword("1.1", PlainCodec()));
}

TEST(CatalogPassword, UnusableCodecsDecodeNothing) {
    const PasswordCodec good = PlainCodec();
    PasswordCodec shortKey = good, letterKey = good, twice = good, shortAlphabet = good;
    shortKey.key = "012345678";
    letterKey.key = "01234567x9";
    twice.alphabet[1] = 'A';
    shortAlphabet.alphabet.pop_back();
    for (const PasswordCodec& codec : {shortKey, letterKey, twice, shortAlphabet}) {
        EXPECT_FALSE(DecodeStoredPassword("1.4", codec));
        EXPECT_FALSE(DecodeStoredPassword("", codec));
        EXPECT_FALSE(EncodeStoredPassword("AB", codec));
    }
}

TEST(CatalogPassword, EncodingIsUndoneByDecoding) {
    std::mt19937 random(20261214);
    for (const PasswordCodec& codec : {PasswordCodec{}, PlainCodec()}) {
        std::uniform_int_distribution<size_t> length(1, 10), pick(0, codec.alphabet.size() - 1);
        for (int i = 0; i < 1000; ++i) {
            std::string password;
            for (size_t n = length(random); n > 0; --n) password += codec.alphabet[pick(random)];
            const auto stored = EncodeStoredPassword(password, codec);
            ASSERT_TRUE(stored) << password;
            EXPECT_EQ(DecodeStoredPassword(*stored, codec), password) << *stored;
        }
    }
    EXPECT_EQ(EncodeStoredPassword("AB", PlainCodec()), "1.4");
    EXPECT_EQ(EncodeStoredPassword("Z9", PlainCodec()), "26.43");
    // Characters outside the alphabet, more than ten, or none: no stored form.
    for (const char* password : {"ab", "A B", "ABCDEFGHIJK", ""})
        EXPECT_FALSE(EncodeStoredPassword(password, PlainCodec())) << password;
}

} // namespace
