/*
 * Turns a catalogue password into dotted numbers and back. Each number is the character's 1-based
 * place in the alphabet, plus the key digit at the same index, plus the last digit of the previous
 * number, so decoding has to run left to right. With key digits 2 and 5, places 4 and 1 give 4 + 2
 * = 6 and 1 + 5 + 6 = 12, stored as "6.12"; decoding subtracts the same terms.
 */
#include "desktop/client/catalog_password.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace dovrelia {

namespace {

constexpr size_t kMostCharacters = 10;

// The remainder of a division by 10 with the sign of the dividend, as the stored form was
// first made with.
int64_t Remainder(int64_t x) {
    return x % 10;
}

} // namespace

bool IsUsable(const PasswordCodec& codec) {
    if (codec.key.size() != kMostCharacters || codec.alphabet.size() != 36) return false;
    for (char c : codec.key)
        if (c < '0' || c > '9') return false;
    for (size_t i = 0; i < codec.alphabet.size(); ++i)
        if (codec.alphabet.find(codec.alphabet[i], i + 1) != std::string::npos) return false;
    return true;
}

std::optional<std::string> DecodeStoredPassword(const std::string& stored,
                                                const PasswordCodec& codec) {
    if (!IsUsable(codec)) return std::nullopt;
    if (stored.empty()) return codec.defaultPassword;
    std::vector<int64_t> numbers;
    size_t start = 0;
    while (true) {
        const size_t end = stored.find('.', start);
        const std::string part = stored.substr(start, end == std::string::npos ? end : end - start);
        // Ten digits at most keep value far inside int64_t, so the check against 32 bits can wait
        // until the part is read. An empty part comes from forms such as "6..12" or "6.".
        if (part.empty() || part.size() > 10) return std::nullopt;
        int64_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
        numbers.push_back(value);
        // This limit also keeps codec.key[n] in range below.
        if (numbers.size() > kMostCharacters) return std::nullopt;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string password;
    int64_t previous = 0;
    for (size_t n = 0; n < numbers.size(); ++n) {
        const int64_t position = numbers[n] - (codec.key[n] - '0') - Remainder(previous);
        if (position < 1) return std::nullopt;
        if (position <= int64_t(codec.alphabet.size()))
            password += codec.alphabet[size_t(position - 1)];
        // The number itself carries on, even when its position added no character.
        previous = numbers[n];
    }
    return password;
}

std::optional<std::string> EncodeStoredPassword(const std::string& password,
                                                const PasswordCodec& codec) {
    if (!IsUsable(codec) || password.size() > kMostCharacters) return std::nullopt;
    if (password.empty()) return std::nullopt; // the empty form stands for the default
    std::string stored;
    int64_t previous = 0;
    for (size_t n = 0; n < password.size(); ++n) {
        const size_t at = codec.alphabet.find(password[n]);
        if (at == std::string::npos) return std::nullopt;
        // Ranges from 1 to 54 (36 + 9 + 9).
        const int64_t x = int64_t(at + 1) + (codec.key[n] - '0') + Remainder(previous);
        if (n > 0) stored += '.';
        stored += std::to_string(x);
        previous = x;
    }
    return stored;
}

} // namespace dovrelia
