#include "engine/model/view/campos.h"

#include <charconv>
#include <cstring>

namespace {

constexpr int kValues = 9;
// Nine numbers of at most 48 characters with their tabs, the flag and the line break.
constexpr int kLineMax = kValues * 64 + 16;

// Appends a float as "%f" does in the C locale, whatever the process's locale.
char* PutNumber(char* out, char* end, float value) {
    const std::to_chars_result r = std::to_chars(out, end, value, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? r.ptr : nullptr;
}

// One line of text: the nine values and the flag, as the writer puts them (blanks between
// them, an optional sign). Anything after the flag is ignored. False when the line does not
// hold them all.
bool ParseLine(const char* p, const char* end, CAMPOS* item, int* flag) {
    auto skipBlanks = [&] {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f'))
            ++p;
    };
    auto skipPlus = [&] {
        if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
    };
    for (int i = 0; i < kValues; ++i) {
        skipBlanks();
        skipPlus();
        float value = 0.0f;
        const std::from_chars_result r = std::from_chars(p, end, value);
        if (r.ec != std::errc()) return false;
        item->p[i] = value;
        p = r.ptr;
    }
    skipBlanks();
    skipPlus();
    int value = 0;
    const std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec != std::errc()) return false;
    *flag = value;
    return true;
}

// Appends n items, growing the block at least twofold when it is full: long lists and files
// then take linear time, where the lists' fixed grow steps would copy them over and over.
bool Append(LIST& list, const void* items, int n) {
    if (list.capacity - list.count < n && !list.ReserveItems(n > list.count ? n : list.count))
        return false;
    return list.AddItems(items, n) != 0;
}

} // namespace

int LSCAMPOS::Save(const char* fileName) const {
    if (!fileName || itemSize != int(sizeof(CAMPOS)) || count < 0) return 0;
    const CAMPOS* items = static_cast<const CAMPOS*>(UseItems());
    if (count > 0 && !items) return 0;
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    bool built = true;
    CAMPOS previous{};
    for (int i = 0; i < count && built; ++i) {
        const CAMPOS item = items[i];
        char line[kLineMax];
        char* p = line;
        char* const end = line + sizeof line;
        for (int k = 0; k < kValues && p; ++k) {
            // The first position as it is, the others as single-precision differences.
            const float value = i == 0 ? item.p[k] : item.p[k] - previous.p[k];
            p = PutNumber(p, end, value);
            if (p && p < end) *p++ = '\t';
        }
        built = p && end - p >= 4;
        if (built) {
            *p++ = i == 0 ? '1' : '0';
            if (i + 1 < count) {
                *p++ = '\r';
                *p++ = '\n';
            }
            built = Append(text, line, int(p - line));
        }
        previous = item;
    }
    const int ok = built && text.SaveData(fileName) ? 1 : 0;
    text.Destroy();
    return ok;
}

int LSCAMPOS::Load(const char* fileName) {
    if (!fileName || itemSize != int(sizeof(CAMPOS))) return 0;
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    const char nul = 0;
    if (!text.LoadData(fileName) || !text.AddItem(&nul)) {
        text.Destroy();
        return 0;
    }
    // The positions are gathered apart and take the list's place only when all are kept.
    LIST read;
    read.Create(growStep > 0 ? growStep : 1, int(sizeof(CAMPOS)));
    const char* p = static_cast<const char*>(text.UseItems());
    const char* const end = p ? p + text.count - 1 : nullptr;
    bool ok = p != nullptr;
    CAMPOS last{};
    while (ok) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        CAMPOS item{};
        int flag = 0;
        if (ParseLine(p, lineEnd ? lineEnd : end, &item, &flag)) {
            if (read.count > 0 && flag == 0)
                for (int k = 0; k < kValues; ++k)
                    item.p[k] = last.p[k] + item.p[k];
            ok = Append(read, &item, 1);
            last = item;
        }
        if (!lineEnd) break;
        p = lineEnd + 1;
    }
    text.Destroy();
    if (!ok) {
        read.Destroy();
        return 0;
    }
    Destroy();
    static_cast<LIST&>(*this) = read;
    return 1;
}
