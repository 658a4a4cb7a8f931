// Stored catalogue passwords from outside (DOV.INI and project files): any text either decodes
// or is refused, never reads outside the key or the alphabet, and what decodes to characters of
// the alphabet is stored and decoded back to the same password.
#include "desktop/client/catalog_password.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "plain.txt", "12.9.30");
    fuzz::Seed(dir, "empty.txt", "");
    fuzz::Seed(dir, "error.txt", "DOV.INI read error");
    fuzz::Seed(dir, "long.txt", "99999999999.1..2.-3");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string stored(reinterpret_cast<const char*>(data), size);
    dovrelia::PasswordCodec plain;
    plain.key = "0123456789";
    plain.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (const dovrelia::PasswordCodec& codec : {dovrelia::PasswordCodec{}, plain}) {
        const auto password = dovrelia::DecodeStoredPassword(stored, codec);
        if (!password) continue;
        FUZZ_CHECK(password->size() <= 10 || stored.empty());
        for (char c : *password) FUZZ_CHECK(codec.alphabet.find(c) != std::string::npos);
        if (stored.empty() || password->empty()) continue;
        const auto again = dovrelia::EncodeStoredPassword(*password, codec);
        FUZZ_CHECK(again.has_value());
        FUZZ_CHECK(dovrelia::DecodeStoredPassword(*again, codec) == password);
    }
    return 0;
}
