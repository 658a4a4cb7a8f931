// Tokenizer, attribute names and value readers of the block script language.
#include "engine/catalog/catalog_script.h"

#include "engine/base/measureunit.h"
#include "engine/catalog/catalog.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Cuts script text into typed tokens, reads attribute texts as indexes, integers, lengths and axis
// values, and puts a '?' before codes that resolve to nothing. Tokenizer::Run gathers characters
// into one pending word, Finish decides its kind, and Append stores the token with its text, token
// i and text cluster i belonging together. SCRIPT_CreateTokenLists has to prepare both lists
// before SCRIPT_Tokenize. SCRIPT_ParseAxis splits off fraction, dimension and constants and hands
// the rest to SCRIPT_Expression, which adds variables and then a number. The table below is
// indexed by token kind, so its order must follow the kTok constants.
const char* const kKinds[kTokKindCount] = {
    "",     "",       "[",        "]",          "+",         "/",           "{",      "}",
    "@var", "@dec",   "@comment", "@interface", "@exe",      "@dll",        "@url",   "@2d",
    "@3d",  "@price", "@cf",      "@wizard",    "@possible", "@impossible", "@force", "@lien"};

// The position of a name is the index stored in SCRIPTTOKEN::attribute ("X" is 0, "CAT" is 40), so
// a name inserted in the middle renumbers those after it. kScriptAttributeCount has to equal the
// number of names: with a larger count the last entries would be null, and SameWord would read
// through them.
const char* const kAttributes[kScriptAttributeCount] = {
    "X",      "Y",       "Z",       "L",       "P",        "H",         "SI",     "SP",
    "T",      "T2D",     "TT",      "TT2D",    "DEC",      "G",         "D",      "F",
    "O",      "NL",      "NF",      "FINNH",   "REQ",      "XD",        "YD",     "ZD",
    "XF",     "YF",      "ZF",      "LMIN",    "PMIN",     "HMIN",      "LMAX",   "PMAX",
    "HMAX",   "NTC",     "NTL",     "N2D",     "N3D",      "TC",        "TL",     "FIN",
    "CAT",    "S",       "IT",      "II",      "ID",       "IG",        "IA",     "GT",
    "GI",     "GD",      "GG",      "GA",      "DT",       "DI",        "DD",     "DG",
    "DA",     "CD",      "AD",      "SYMX",    "COMP",     "Q",         "PC",     "PCA",
    "DF",     "DL",      "OZ",      "OX",      "OY",       "PRICENB",   "AH",     "AV",
    "OA",     "CL",      "CP",      "CH",      "CA",       "NBPGNP",    "NBPGNT", "2D",
    "3D",     "INTER",   "PANC",    "PANF",    "PROF",     "PIECE",     "PROD",   "MO",
    "SSENS",  "FILL",    "FILP",    "NONSEL",  "QD",       "TITRE",     "GAB",    "ALTDES",
    "MARQ",   "NMARQ",   "ALTAUTO", "HUNIQ",   "VUNIQ",    "LAUTO",     "HAUTO",  "ASSORT",
    "CLASSE", "LSURDIM", "PSURDIM", "HSURDIM", "LCHANT",   "PCHANT",    "HCHANT", "NCHANT",
    "NPLAC",  "ZONEPGN", "PGNT",    "COLOR",   "COLORINT", "COLOREXT",  "NOLIN1", "NOLIN2",
    "NOLIN3", "NOLIN4",  "NOLIN5",  "NOLIN6",  "NOLIN7",   "NOLIN8",    "LC0",    "LCL",
    "LCP",    "LCH",     "LCLU",    "LCPU",    "LCHU",     "PC0",       "PCL",    "PCP",
    "PCH",    "PCLU",    "PCPU",    "PCHU",    "HC0",      "HCL",       "HCP",    "HCH",
    "HCLU",   "HCPU",    "HCHU",    "METIER",  "CALQUE",   "METRUB",    "NSA",    "SA",
    "ZH",     "NTRAD",   "ECOP",    "EXTR",    "SREF",     "TYPECONSTR"};

#pragma pack(push, 1)
struct FINISHMARKER {
    char name[16];
    uint16_t code;
};
#pragma pack(pop)
static_assert(sizeof(FINISHMARKER) == 18);

// Searched by name and by code, so the rows need no order, but both columns must stay free of
// duplicates because the first match wins.
const FINISHMARKER kMarkers[10] = {{"@tf1", 19}, {"@tf2", 20}, {"@tt", 21},  {"@tce", 22},
                                   {"@tci", 23}, {"@tm6", 24}, {"@tm7", 25}, {"@tm8", 26},
                                   {"@to1", 3},  {"@to2", 4}};

// Words are compared on their first 39 characters, without regard to case.
bool SameWord(const char* a, const char* b, size_t limit) {
    for (size_t i = 0; i < limit; ++i) {
        const unsigned char x = platform::Cp1252Upper(static_cast<unsigned char>(a[i]));
        const unsigned char y = platform::Cp1252Upper(static_cast<unsigned char>(b[i]));
        if (x != y) return false;
        if (!x) return true;
    }
    return true;
}

// Line breaks are left out on purpose: inside parentheses Run drops blanks, while a line break
// there still ends the attribute.
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// The cast matters where char is signed: accented Windows-1252 letters would otherwise be negative
// and fail every test. Digits and '_' are no letters here.
bool IsLetter(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
}

// Holds the state of one pass over one script: the pending word and the three nesting depths. Use
// a new object for each script, since Run resets none of it.
class Tokenizer {
  public:
    Tokenizer(LIST* tokens, VLIST* texts) : tokens_(tokens), texts_(texts) {}

    // Example: "AB(L=600,P=400)+CD" gives five tokens. '(' finishes "AB" as a word, ',' and ')'
    // finish "L=600" and "P=400" as attributes, '+' becomes a token of its own, and the end of the
    // text finishes "CD". The order of the tests below decides what a character means, so moving
    // one changes the language.
    int Run(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            const char ch = s[i];
            // Tested before the single '/', which would otherwise give two slash tokens. It holds
            // at any parenthesis depth, but a "//" within a quoted part is not seen, because the
            // quote branch jumps over the whole part.
            if (ch == '/' && i + 1 < s.size() && s[i + 1] == '/') {
                // A comment runs to the end of its line and takes its line break along.
                if (!Finish()) return 0;
                while (i < s.size() && s[i] != '\n')
                    ++i;
                continue;
            }
            // Parentheses leave no token; only the kind of the words between them shows they were
            // there. Finish must run before the depth changes, so that the word before '(' is
            // classed as outside and the one before ')' as inside.
            if (ch == '(' || ch == ')') {
                if (!Finish()) return 0;
                paren_ += ch == '(' ? 1 : -1;
                continue;
            }
            // "L = 600" is gathered as "L=600". Without this the blank test further down would
            // split it into three attributes.
            if (paren_ == 1 && IsBlank(ch)) continue;
            // The digit test keeps L=24" as one word with its inch mark instead of opening a
            // quoted part there.
            if (ch == '"' && paren_ == 1 && !AfterDigit(s, i)) {
                const size_t close = s.find('"', i + 1);
                if (close == std::string::npos) {
                    word_.clear(); // the unfinished word is dropped with the rest of the text
                    return 1;
                }
                const std::string quoted = s.substr(i, close - i + 1);
                // A word that begins with a quoted part is positioned at its opening quote.
                if (word_.empty()) start_ = int(i);
                if (KeepsQuotes(quoted)) {
                    word_ += quoted;
                } else {
                    // "ABC" alone gives the text ABC with quoting 3, and T="ABC" gives T=ABC with
                    // quoting 1. A later quoted part in the same word does not change a value
                    // already set.
                    if (word_.empty())
                        quoting_ = 3;
                    else if (quoting_ == 0)
                        quoting_ = 1;
                    word_ += quoted.substr(1, quoted.size() - 2);
                    // Lets an empty pair of quotes still produce a token, although word_ stays
                    // empty.
                    quotedWord_ = true;
                }
                // The loop's own increment then steps past the closing quote.
                i = close;
                continue;
            }
            if (IsBlank(ch) || ch == ',' || ch == '\r' || ch == '\n') {
                if (!Finish()) return 0;
                continue;
            }
            if (ch == '[' || ch == ']' || ch == '{' || ch == '}') {
                if (!Finish()) return 0;
                if (!Bracket(ch, int(i))) return 0;
                continue;
            }
            // Only outside parentheses are these signs tokens. Inside, "1/2L+Cc3" has to stay
            // whole for SCRIPT_ParseAxis.
            if ((ch == '+' || ch == '/') && paren_ <= 0) {
                if (!Finish()) return 0;
                start_ = int(i);
                word_ = std::string(1, ch);
                // The sign goes through Finish like any word, and SCRIPT_KindOfWord turns it into
                // kTokPlus or kTokSlash.
                if (!Finish()) return 0;
                continue;
            }
            if (word_.empty() && !quotedWord_) start_ = int(i);
            word_ += ch;
        }
        // The last word has no separator behind it, so it is stored here.
        return Finish();
    }

  private:
    // A quote right after a digit (blanks between ignored) is an inch mark.
    static bool AfterDigit(const std::string& s, size_t i) {
        while (i > 0 && IsBlank(s[i - 1]))
            --i;
        return i > 0 && IsDigit(s[i - 1]);
    }

    SCRIPTTOKEN* Token(int i) const { return static_cast<SCRIPTTOKEN*>(tokens_->UseItem(i)); }

    // A quoted part stays as written inside a "@var" list, or when it is the quoted name of
    // a variable defined earlier.
    bool KeepsQuotes(const std::string& quoted) const {
        const int n = tokens_->count;
        if (n > 0 && Token(n - 1)->kind == kTokVar) return true;
        for (int t = 0; t < n; ++t) {
            if (Token(t)->kind != kTokVar) continue;
            for (int a = t + 1; a < n && Token(a)->kind == kTokAttribute; ++a)
                if (std::strncmp(Token(a)->text, quoted.c_str(), quoted.size()) == 0) return true;
        }
        return false;
    }

    // Both ends of a pair carry the same depth, because opening counts up before it is read and
    // closing counts down after. "[A[B]C]" gives 1 for the outer brackets, A and C, and 2 for the
    // inner ones and B. Append relies on this to find the start of a group. An unmatched closing
    // sign gets depth 0 and leaves the count at 0.
    int Bracket(char ch, int at) {
        int kind = 0, depth = 0;
        switch (ch) {
        case '[':
            kind = kTokGroupOpen;
            depth = ++group_;
            break;
        case ']':
            kind = kTokGroupClose;
            depth = group_;
            if (group_ > 0) --group_;
            break;
        case '{':
            kind = kTokRunOpen;
            depth = ++brace_;
            break;
        default:
            kind = kTokRunClose;
            depth = brace_;
            if (brace_ > 0) --brace_;
            break;
        }
        return Append(kind, -1, depth, 0, std::string(1, ch), at);
    }

    // Returns 1 when no word is pending, so it can be called at every separator; 0 comes only from
    // a failed Append.
    int Finish() {
        if (word_.empty() && !quotedWord_) return 1;
        std::string w;
        // Word and quoting state are taken over and cleared before the append, so the next word
        // starts fresh.
        w.swap(word_);
        const int quoting = quoting_;
        quoting_ = 0;
        quotedWord_ = false;
        int kind = kTokWord, attribute = -1;
        if (paren_ >= 1) {
            kind = kTokAttribute;
            // A word that began with a quoted part is plain text, so its attribute stays -1 even
            // if it reads like a name.
            if (quoting != 3) attribute = SCRIPT_AttributeIndex(w.c_str());
        } else if (quoting == 0) {
            kind = SCRIPT_KindOfWord(w.c_str());
        }
        return Append(kind, attribute, group_, quoting, w, start_);
    }

    // Stores the text first and the token second, and returns 0 if either fails. Before that, the
    // first attribute of a list is announced to the tokens it belongs to.
    int Append(int kind, int attribute, int depth, int quoting, const std::string& text,
               int position) {
        const int n = tokens_->count;
        // Only the first attribute after another kind of token gets in here, so one list marks its
        // owner once.
        if (kind == kTokAttribute && n > 0 && Token(n - 1)->kind != kTokAttribute) {
            SCRIPTTOKEN* owner = Token(n - 1);
            owner->hasAttributes = 1;
            if (owner->kind == kTokGroupClose) {
                const int d = owner->depth;
                // Every token directly in the closed group learns how far away its attribute list
                // starts. For "[A+B](L=600)" the tokens are [ A + B ] and n is 5, so B at 3 gets 2
                // and A at 1 gets 4; index plus distance is 5 for both. Tokens of inner groups
                // have a greater depth and are passed over.
                for (int t = n - 2; t >= 0; --t) {
                    SCRIPTTOKEN* in = Token(t);
                    if (in->kind == kTokGroupOpen && in->depth == d) break;
                    if (in->depth == d && in->kind != kTokGroupOpen && in->kind != kTokGroupClose)
                        in->groupAttributes = n - t;
                }
            }
        }
        if (!texts_->AddCluster(text.c_str(), int(text.size()) + 1)) return 0;
        SCRIPTTOKEN t{};
        t.kind = kind;
        t.attribute = attribute;
        t.hasAttributes = -1;
        t.groupAttributes = -1;
        t.depth = depth;
        t.quoting = quoting;
        t.length = int(text.size()) + 1;
        t.position = position;
        if (!tokens_->AddItem(&t)) {
            // Takes the text back out, so that token i and cluster i still match after the
            // failure.
            texts_->RemoveLastCluster();
            return 0;
        }
        // The cluster storage may have moved: then every text pointer is read again.
        int32_t len = 0;
        char* first = static_cast<char*>(texts_->UseCluster(0, &len));
        // Token 0 serves as the probe: if its pointer still equals the address of cluster 0, only
        // the new token needs one. The first token has no pointer yet, so it counts as moved.
        const bool moved = tokens_->count == 1 || Token(0)->text != first;
        for (int i = moved ? 0 : tokens_->count - 1; i < tokens_->count; ++i)
            Token(i)->text = static_cast<char*>(texts_->UseCluster(i, &len));
        return 1;
    }

    // Both lists belong to the caller and are never destroyed here.
    LIST* tokens_;
    VLIST* texts_;
    std::string word_;
    int start_ = 0;
    int quoting_ = 0;
    bool quotedWord_ = false;
    // group_ is written into words and attributes as their depth, while brace_ goes only into the
    // brace tokens themselves.
    int paren_ = 0, group_ = 0, brace_ = 0;
};

const MEASUREUNIT* UnitOf(const CATALOG* c) {
    return MEASUREUNIT_UseFromRank(c ? c->unitRank : 0);
}

std::string Trimmed(const char* text) {
    std::string s(text ? text : "");
    size_t a = 0;
    while (a < s.size() && IsBlank(s[a]))
        ++a;
    size_t b = s.size();
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// A number at the end of an expression: "Cc" and a constant, else an integer or a length.
int32_t ReadNumber(const SCRIPTCONTEXT& cx, const std::string& rest, int asLength) {
    const std::string s = Trimmed(rest.c_str());
    if (s.empty()) return 0;
    size_t cc = std::string::npos;
    for (size_t i = 0; i + 2 < s.size() + 1 && i + 1 < s.size(); ++i)
        if ((s[i] == 'C' || s[i] == 'c') && (s[i + 1] == 'c' || s[i + 1] == 'C') &&
            i + 2 < s.size() && IsDigit(s[i + 2])) {
            cc = i;
            break;
        }
    if (cc != std::string::npos) {
        size_t end = cc + 2;
        int64_t n = 0;
        while (end < s.size() && IsDigit(s[end])) {
            // Stops the number from overflowing: it reaches 999999 at most, while the loop still
            // steps over the remaining digits.
            if (n < 100000) n = n * 10 + (s[end] - '0');
            ++end;
        }
        int64_t v = SCRIPT_ConstantValue(cx, int(n));
        if (s[0] == '-') v = -v;
        if (end < s.size() && (s[end] == '+' || s[end] == '-'))
            v += ReadNumber(cx, s.substr(end), asLength);
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    }
    // Without a catalogue there is no unit, so a length is then read as a plain integer too.
    // strtol stops at the first character that does not fit and gives 0 when there is no number.
    if (!asLength || !cx.catalogue) {
        const long v = std::strtol(s.c_str(), nullptr, 10);
        return int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
    }
    // The unit reader gets only the magnitude; the sign is put back on the result.
    const bool negative = s[0] == '-';
    const std::string magnitude = (s[0] == '-' || s[0] == '+') ? s.substr(1) : s;
    int32_t v = 0;
    UnitOf(cx.catalogue)->ValueFromText(magnitude.c_str(), &v, 0, 0, HWND(0));
    return negative ? -v : v;
}

} // namespace

void SCRIPT_CreateTokenLists(LIST* tokens, VLIST* texts) {
    if (tokens) tokens->Create(kTokenGrowStep, int(sizeof(SCRIPTTOKEN)));
    if (texts) texts->Create(kTokenGrowStep, 1, kTokenTextsPerCluster);
}

// A null script counts as empty and succeeds without tokens. The item size test refuses a list
// that was not made for SCRIPTTOKEN. Both lists must hold equally many entries on entry, since
// Append ties token i to cluster i.
int SCRIPT_Tokenize(const char* script, LIST* tokens, VLIST* texts) {
    if (!tokens || !texts || tokens->itemSize != int(sizeof(SCRIPTTOKEN))) return 0;
    const std::string text = script ? std::string(script) : std::string();
    // A token takes at least one character and its separator, mostly: room made once for
    // that many spares long scripts a copy per growth step (the list still grows past it).
    tokens->ReserveItems(int(std::min<size_t>(text.size() / 2 + 1, 1u << 20)));
    Tokenizer t(tokens, texts);
    return t.Run(text);
}

const char* SCRIPT_KindText(int kind) {
    return kind >= 0 && kind < kTokKindCount ? kKinds[kind] : "";
}

int SCRIPT_KindOfWord(const char* word) {
    if (!word || !*word) return kTokWord;
    // Starts at 2 because kinds 0 and 1 have an empty keyword.
    for (int k = kTokGroupOpen; k < kTokKindCount; ++k)
        if (SameWord(word, kKinds[k], 39)) return k;
    return kTokWord;
}

const char* SCRIPT_AttributeName(int index) {
    return index >= 0 && index < kScriptAttributeCount ? kAttributes[index] : nullptr;
}

// "L=600" is cut to "L" and gives 3. The name has at most 39 characters and 40 are compared, so
// the terminator takes part and "L" does not match "LMIN".
int SCRIPT_AttributeIndex(const char* text) {
    if (!text) return -1;
    size_t n = std::strcspn(text, ",=)");
    if (n == 0 || n > 39) return -1;
    const std::string name(text, n);
    for (int i = 0; i < kScriptAttributeCount; ++i)
        if (SameWord(name.c_str(), kAttributes[i], 40)) return i;
    return -1;
}

int SCRIPT_FinishTextureCode(const char* name) {
    if (!name) return -1;
    for (const FINISHMARKER& m : kMarkers)
        if (CATALOG_EqualNoCase(m.name, name)) return m.code;
    return -1;
}

const char* SCRIPT_FinishTextureName(int code) {
    for (const FINISHMARKER& m : kMarkers)
        if (m.code == code) return m.name;
    return nullptr;
}

// The overrides come first, then the first catalogue record with that number. Since number is
// above 0 here, an override pair with number 0 can never match.
int32_t SCRIPT_ConstantValue(const SCRIPTCONTEXT& cx, int number) {
    if (number <= 0) return 0;
    if (cx.overrides)
        for (int i = 0; i < 16; ++i)
            if (cx.overrides[2 * i] == number) return cx.overrides[2 * i + 1];
    const LIST* constants = cx.catalogue ? cx.catalogue->UseList(kCatListConstants) : nullptr;
    // The two-byte value at offset 104 needs records of at least 106 bytes.
    if (!constants || constants->itemSize < 106) return 0;
    for (int i = 0; i < constants->count; ++i) {
        const auto* rec = static_cast<const uint8_t*>(constants->UseItem(i));
        int16_t code = 0, value = 0;
        if (!rec) break;
        // Copied byte by byte, as the record gives no promise of alignment.
        std::memcpy(&code, rec + 100, 2);
        std::memcpy(&value, rec + 104, 2);
        if (code == number) return value;
    }
    return 0;
}

// Example with Width equal to 600: in "Width-20" the name ends at the '-', 600 is added and pos
// moves to the sign. No further letter follows, so "-20" goes to ReadNumber and the sum is 580
// when read as an integer. The number has to come after the variables: digits standing before a
// name are passed over and add nothing.
int32_t SCRIPT_Expression(const SCRIPTCONTEXT& cx, const char* text, int asLength) {
    const std::string s(text ? text : "");
    int64_t total = 0;
    size_t pos = 0;
    while (pos <= s.size()) {
        size_t q = pos;
        while (q < s.size() && !IsLetter(s[q]) && s[q] != '"')
            ++q;
        if (q >= s.size()) break;
        size_t end;
        std::string name;
        if (s[q] == '"') {
            const size_t close = s.find('"', q + 1);
            // A quoted name may contain '+' and '-'; without a closing quote it runs to the end of
            // the text.
            end = close == std::string::npos ? s.size() : close + 1;
            name = s.substr(q + 1, (close == std::string::npos ? s.size() : close) - q - 1);
        } else {
            end = s.find_first_of("+-", q);
            if (end == std::string::npos) end = s.size();
            name = s.substr(q, end - q);
        }
        if (name.size() > 127) name.resize(127);
        const SCRIPTVARIABLE* found = nullptr;
        for (int v = 0; v < cx.variableCount && cx.variables; ++v) {
            std::string own = cx.variables[v].name ? cx.variables[v].name : "";
            // KeepsQuotes leaves the quotes on names defined under "@var", while the name looked
            // for has lost them, so both are compared bare.
            if (own.size() >= 2 && own.front() == '"' && own.back() == '"')
                own = own.substr(1, own.size() - 2);
            if (!own.empty() && CATALOG_EqualNoCase(own.c_str(), name.c_str())) {
                found = &cx.variables[v];
                break;
            }
        }
        // pos still stands before the sign here. This is how "+Cc3", which names no variable,
        // reaches ReadNumber whole.
        if (!found) break;
        const bool negative = pos < s.size() && s[pos] == '-';
        total += negative ? -int64_t(found->value) : int64_t(found->value);
        pos = end;
    }
    if (pos < s.size()) total += ReadNumber(cx, s.substr(pos), asLength);
    return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

// Read digit by digit, so that a written half ("1,255") rounds as written.
int32_t SCRIPT_Hundredths(const char* text) {
    const std::string s = Trimmed(text);
    size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    int64_t whole = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i)
        whole = std::min<int64_t>(whole * 10 + (s[i] - '0'), int64_t(1) << 40);
    int64_t v = whole * 100;
    if (i < s.size() && (s[i] == ',' || s[i] == '.')) {
        ++i;
        int64_t fraction = 0;
        int digits = 0;
        for (; i < s.size() && IsDigit(s[i]) && digits < 3; ++i, ++digits)
            fraction = fraction * 10 + (s[i] - '0');
        // "1,2" is filled up to 200 thousandths. Digits after the third were never read, so
        // "1,2549" rounds down to 125.
        while (digits < 3) {
            fraction *= 10;
            ++digits;
        }
        // The carry works by itself: "1,999" adds 100 to 100 and gives 200.
        v += (fraction + 5) / 10;
    }
    if (negative) v = -v;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Example with constant 3 equal to 50: "1/2L+Cc3" has its L at 3, so "1/2" gives numerator 1 and
// denominator 2, the dimension becomes 0 and "+Cc3" gives offset 50. "H-20" has no fraction and
// counts as 1/1 of H. "600" has no letter, so the numerator stays 0, the dimension is dim and all
// of it is offset.
int SCRIPT_ParseAxis(const SCRIPTCONTEXT& cx, const char* text, int axis, int dim, VPOINT3D* point,
                     uint8_t* signs, int* sBit) {
    if (sBit) *sBit = 0;
    if (!point || axis < 0 || axis > 2) return 0;
    const std::string s = Trimmed(text);
    if (s.empty()) return 0;
    // The dimension letter is the first letter when it is L, P or H standing alone (or
    // followed by its suffix): a letter of a variable or of "Cc" starts no fraction.
    size_t ref = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        if (!IsLetter(s[i]) && s[i] != '"') continue;
        const char u = char(std::toupper(static_cast<unsigned char>(s[i])));
        if (u == 'L' || u == 'P' || u == 'H') {
            const char next = i + 1 < s.size() ? s[i + 1] : 0;
            const char after = i + 2 < s.size() ? s[i + 2] : 0;
            // "LS" and "HC" are a dimension with a suffix. In "LCc3" the C belongs to the
            // constant, so L stands alone. In a name such as "Lot" the next letter rules a
            // dimension out.
            const bool suffix = (next == 'S' || next == 's' || next == 'C') && !IsLetter(after) &&
                                !(next == 'C' && after == 'c');
            const bool cc = next == 'C' && after == 'c';
            if (!IsLetter(next) || suffix || cc) ref = i;
        }
        // Only the first letter or quote decides; an L further on belongs to a name.
        break;
    }
    int num = 0, den = 1;
    int64_t offset = 0;
    int useDim = dim;
    std::string rest = s;
    if (ref != std::string::npos) {
        const std::string fraction = s.substr(0, ref);
        const size_t slash = fraction.find('/');
        const std::string numText = Trimmed(fraction.substr(0, slash).c_str());
        num = numText.empty() ? 1 : SCRIPT_Expression(cx, numText.c_str(), 0);
        if (slash != std::string::npos) {
            den = SCRIPT_Expression(cx, fraction.substr(slash + 1).c_str(), 0);
            if (den == 0) den = 1;
        }
        const char u = char(std::toupper(static_cast<unsigned char>(s[ref])));
        useDim = u == 'L' ? 0 : u == 'P' ? 1 : 2;
        size_t at = ref + 1;
        if (at < s.size() && (s[at] == 'S' || s[at] == 's')) {
            if (sBit) *sBit = 1;
            ++at;
        } else if (at < s.size() && s[at] == 'C' && !(at + 1 < s.size() && s[at + 1] == 'c')) {
            // The flag is only set here and never cleared, so the caller has to bring a point with
            // the flags it wants to start from.
            point->flags |= kVpArcControl;
            ++at;
        }
        rest = s.substr(at);
    }
    // Constant terms: a sign, "Cc" and a number, any number of times.
    int used = 0, lastNumber = 0, lastSign = 0;
    size_t at = 0;
    while (at + 3 < rest.size() + 1 && at < rest.size() && (rest[at] == '+' || rest[at] == '-') &&
           at + 2 < rest.size() && (rest[at + 1] == 'C' || rest[at + 1] == 'c') &&
           (rest[at + 2] == 'c' || rest[at + 2] == 'C') && at + 3 < rest.size() &&
           IsDigit(rest[at + 3])) {
        const int sign = rest[at] == '-' ? -1 : 1;
        size_t e = at + 3;
        int n = 0;
        while (e < rest.size() && IsDigit(rest[e])) {
            if (n < 100000) n = n * 10 + (rest[e] - '0');
            ++e;
        }
        offset += int64_t(sign) * SCRIPT_ConstantValue(cx, n);
        ++used;
        lastNumber = n;
        lastSign = sign;
        at = e;
    }
    rest = rest.substr(at);
    if (!Trimmed(rest.c_str()).empty()) offset += SCRIPT_Expression(cx, rest.c_str(), 1);
    point->SetAxisDim(axis, useDim);
    point->SetAxis(axis, std::clamp(num, -32768, 32767), std::clamp(den, -32768, 32767),
                   int32_t(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)));
    // A single constant term is remembered by its number, limited to 8 bits, besides its value in
    // the offset. With none or several, ref and signs keep what they held before.
    if (used == 1) {
        point->ref[axis] = int8_t(std::clamp(lastNumber, -128, 127));
        // Both bits of the axis are cleared first, so that just one is left set: for axis 1 that
        // is 2 when negative and 16 when positive.
        if (signs) {
            *signs = uint8_t(*signs & ~((1u << axis) | (8u << axis)));
            *signs |= uint8_t(lastSign < 0 ? (1u << axis) : (8u << axis));
        }
    }
    return 1;
}

namespace {

// first must be the index of a list's first attribute; the walk ends at the first token of another
// kind.
bool ListHasCat(const LIST& tokens, int first) {
    static const int cat = SCRIPT_AttributeIndex("CAT");
    for (int t = first; t >= 0 && t < tokens.count; ++t) {
        const auto* k = static_cast<const SCRIPTTOKEN*>(tokens.UseItem(t));
        if (k->kind != kTokAttribute) break;
        if (k->attribute == cat) return true;
    }
    return false;
}

} // namespace

// Returns 1 when at least one code is unknown, even if the text needed no new mark. List 9 looks
// codes up as block references, list 24 as models.
int CATALOG::MarkUnknownCodes(LIST* text, int list, int hint) const {
    if (!text || text->itemSize != 1 || (list != 9 && list != 24)) return 0;
    const char* bytes = static_cast<const char*>(text->UseItems());
    // The bytes may go on after a terminator or have none at all, so the length is bounded by the
    // item count.
    const std::string script = bytes && text->count > 0
                                   ? std::string(bytes, strnlen(bytes, size_t(text->count)))
                                   : std::string();
    LIST tokens;
    VLIST texts;
    SCRIPT_CreateTokenLists(&tokens, &texts);
    SCRIPT_Tokenize(script.c_str(), &tokens, &texts);
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    std::vector<int> marks; // offsets where a '?' goes
    int unknown = 0;
    for (int i = 0; i < tokens.count; ++i) {
        const auto* k = static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i));
        if (k->kind != kTokWord) continue;
        const char* code = k->text;
        const bool prefixed = code[0] == '!' || code[0] == '&';
        if (prefixed) {
            ++code;
            // A prefixed code is not looked up when its own attribute list, or that of its group,
            // names CAT. The sum i + groupAttributes lands on the group's first attribute, as set
            // in Append.
            if (list == 9 &&
                ((k->hasAttributes == 1 && ListHasCat(tokens, i + 1)) ||
                 (k->groupAttributes > 0 && ListHasCat(tokens, i + k->groupAttributes))))
                continue;
        }
        // The mark goes behind the prefix: an unknown "!ABC" becomes "!?ABC".
        int at = k->position + (prefixed ? 1 : 0);
        bool marked = at > 0 && size_t(at) <= script.size() && script[size_t(at) - 1] == '?';
        // An earlier mark is left out of the lookup and not doubled, so running this again over
        // marked text adds no second '?'.
        if (code[0] == '?') {
            ++code;
            marked = true;
        }
        if (!*code) continue;
        const bool known = list == 9 ? ResolveBlockRef(hint, code) != -1
                                     : GetItemRankFromCode(kCatListModels, code, file) >= 0;
        if (known) continue;
        unknown = 1;
        if (!marked && at >= 0 && size_t(at) <= script.size()) marks.push_back(at);
    }
    tokens.Destroy();
    texts.Destroy();
    if (marks.empty()) return unknown;
    std::string out = script;
    // Inserting from the last offset to the first keeps the offsets still to come valid; they are
    // ascending because the tokens are in script order.
    for (auto it = marks.rbegin(); it != marks.rend(); ++it)
        out.insert(size_t(*it), 1, '?');
    text->Clear();
    text->AddItems(out.c_str(), int(out.size()) + 1);
    return unknown;
}
