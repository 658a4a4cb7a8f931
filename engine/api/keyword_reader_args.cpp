/*
 * Splits a keyword's raw argument text into fields and turns results back into answer text. ARGS
 * keeps its own copy of the text and splits it afresh on each call, so its methods hold no
 * position and can be called in any order. The free functions build std::string values, which
 * Answer then stores in the reader's answer.
 */
#include "engine/api/keyword_reader_args.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/scene.h"

#include <cstring>
#include <vector>

namespace kwreader {

namespace {
// Room for one argument: the engine's argument lists hold at most 255 characters.
constexpr int kArgRoom = 260;
} // namespace

bool ARGS::Has(int n) const {
    char field[kArgRoom];
    return n >= 1 && ST4(text_.c_str(), field, sizeof field, ',', n - 1) != 0;
}

std::string ARGS::Text(int n, int max) const {
    char field[kArgRoom];
    if (n < 1 || !ST4(text_.c_str(), field, sizeof field, ',', n - 1)) return {};
    std::string out = field;
    // A negative max means no cut; the field buffer still bounds the length.
    if (max >= 0 && out.size() > size_t(max)) out.resize(size_t(max));
    return out;
}

bool ARGS::IsNumber(int n) const {
    int16_t v = 0;
    // The value passes through an int16_t, so no argument outside -32768..32767 can come back as a
    // number.
    return Has(n) && ST15(Text(n, kArgRoom).c_str(), &v, 1) != 0;
}

int ARGS::Number(int n, int fallback) const {
    int16_t v = 0;
    if (!Has(n) || !ST15(Text(n, kArgRoom).c_str(), &v, 1)) return fallback;
    return v;
}

int Answer(VLIST* answer, const std::string& text) {
    if (!answer) return kNoMemory;
    return answer->AddCluster(text.c_str(), int(text.size()) + 1) ? kAnswered : kNoMemory;
}

std::string ReplaceLineBreaks(const std::string& text, const std::string& separator) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // CR LF counts as one break, hence the extra step of i. A CR without LF is copied as it
        // stands: with "; " as separator, "a\r\nb\nc" gives "a; b; c".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += separator;
            ++i;
        } else if (text[i] == '\n') {
            out += separator;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string TextLines(const std::string& text, int from, int to, bool hasSeparator,
                      const std::string& separator) {
    LIST lines;
    lines.Create(kLsCharStep, 1);
    std::string out;
    if (lines.AddTextLines(text.c_str(), from, to, hasSeparator ? separator.c_str() : nullptr)) {
        const char* p = static_cast<const char*>(lines.UseItems());
        // The list's count may take in a closing NUL, so the copy stops at the first NUL and never
        // reads past count.
        if (p && lines.count > 0) out.assign(p, strnlen(p, size_t(lines.count)));
    }
    lines.Destroy();
    return out;
}

int SceneDecimals(const SCENE* scene) {
    // A scene with 3 price decimals gives -3; without a scene the answer is -2.
    return scene ? -int(scene->priceDecimals) : -2;
}

std::string Number(double value, int decimals) {
    std::vector<char> text(kDb0TextMax);
    DB0Sized(value, text.data(), int(text.size()), decimals);
    return text.data();
}

} // namespace kwreader
