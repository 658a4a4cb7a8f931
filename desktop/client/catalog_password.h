// The stored form of a catalogue password, as DOV.INI and the project files keep it: each
// character of the password written as a whole number, the numbers joined by ".". The form is
// reversible and protects nothing; it only keeps the passwords out of plain sight. Plain C++,
// so that the demo installation's generator writes the same form.
#pragma once

#include <optional>
#include <string>

namespace dovrelia {

// The codec's settings: DOV.INI [Passwords] Key, Alphabet and Default, each taking the value
// below when absent.
struct PasswordCodec {
    std::string key = "7391048265"; // ten decimal digits
    // The 26 upper-case letters and the 10 digits, each once.
    std::string alphabet = "Q7W1E9R4T2Y8U0I5O3P6ASDFGHJKLZXCVBNM";
    std::string defaultPassword = "JQW"; // what an empty stored form stands for
};

// Whether the codec's key is ten digits and its alphabet 36 distinct characters.
bool IsUsable(const PasswordCodec& codec);

// The password of a stored form; nothing when the form does not decode (not numbers joined by
// ".", more than ten numbers, an empty number, a number outside 32 bits, a position below 1)
// or the codec is not usable. A position above the alphabet adds no character.
std::optional<std::string> DecodeStoredPassword(const std::string& stored,
                                                const PasswordCodec& codec = {});

// The stored form of a password made of the alphabet's characters, at most ten of them; nothing
// for any other password. Decoding the answer gives the password back.
std::optional<std::string> EncodeStoredPassword(const std::string& password,
                                                const PasswordCodec& codec = {});

} // namespace dovrelia
