// Texts of scripted blocks and markers of outside directives.
#include "engine/catalog/catalog_directives.h"

#include "engine/base/material.h"

#include "engine/base/measureunit.h"
#include "engine/base/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/process.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kNameLength = 30;
constexpr int kDirectiveLength = 256;

std::string TextOf(const CATALOG* c, int list, int rank, int type) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    std::string out;
    if (c->GetItemText(&text, list, rank, type, c->IsOnDemand() ? c->fileHandle : 0) &&
        text.count > 0)
        out.assign(static_cast<const char*>(text.UseItem(0)),
                   strnlen(static_cast<const char*>(text.UseItem(0)), size_t(text.count)));
    text.Destroy();
    return out;
}

bool Starts(const char* p, const char* word) {
    for (; *word; ++p, ++word)
        if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
    return true;
}

std::string Expanded(const CATALOG* c, const std::string& text, const VPOINT3D& size,
                     int decimals) {
    if (text.find('%') == std::string::npos) return text;
    LIST out;
    out.Create(64, 1);
    std::string s;
    if (c->ExpandDimensionMarkers(text.c_str(), &size, decimals, &out) && out.count > 0)
        s.assign(static_cast<const char*>(out.UseItem(0)),
                 strnlen(static_cast<const char*>(out.UseItem(0)), size_t(out.count)));
    out.Destroy();
    return s;
}

} // namespace

std::string CATALOG_PercentEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

int CATALOG_IsWebAddress(const char* url) {
    if (!url) return 0;
    const char* rest = Starts(url, "https://")  ? url + 8
                       : Starts(url, "http://") ? url + 7
                                                : nullptr;
    if (!rest || !*rest || *rest == '/') return 0;
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ') return 0; // no blanks or controls
    return 1;
}

int CATALOG::ExpandDimensionMarkers(const char* text, const VPOINT3D* size, int decimals,
                                    LIST* out) const {
    if (!text || !size || !out || out->itemSize != 1) return 0;
    out->Clear();
    std::string s;
    const char* p = text;
    while (*p) {
        if (*p != '%') {
            s += *p++;
            continue;
        }
        const char* marker = p;
        const char letter = char(std::toupper(static_cast<unsigned char>(p[1])));
        const int axis = letter == 'L' ? 0 : letter == 'P' ? 1 : letter == 'H' ? 2 : -1;
        if (axis < 0) { // a lone '%' is dropped
            ++p;
            continue;
        }
        p += 2;
        char op = 0;
        double number = 0;
        std::string opText;
        if (*p == '*' || *p == '+' || *p == '-' || *p == '/') {
            char* end = nullptr;
            const double v = std::strtod(p + 1, &end);
            if (end != p + 1) {
                op = *p;
                number = v;
                opText.assign(p, size_t(end - p));
                p = end;
            }
        }
        if (op && std::fabs(number) < 4.9e-324 * 2) { // a zero operand ends the expansion
            s += marker;
            break;
        }
        char unit = 0;
        if (*p == 'U' || *p == 'u') unit = *p++;
        const VCOORD& a = size->axis[axis];
        const int den = a.den ? a.den : 1;
        const int32_t offset = size->GetOffset(axis);
        const bool parametric = !(a.num == 0 && den == 1) || offset < 1;
        if (parametric) {
            s += '@';
            s += letter;
            if (unit == 'U' || unit == 'u') s += 'U';
            if (!(a.num == den && offset == 0)) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "(%d/%d%+d)", a.num, den, int(offset));
                s += buf;
            }
            s += opText;
            continue;
        }
        double value = offset;
        if (op == '*')
            value *= number;
        else if (op == '+')
            value += number;
        else if (op == '-')
            value -= number;
        else if (op == '/')
            value /= number;
        char buf[96] = {};
        if (unit) {
            MEASUREUNIT_UseFromRank(unitRank)->ValueToText(value, buf, 0, unit == 'U');
            if (decimals == 0) {
                size_t n = 0;
                while (buf[n] && std::isdigit(static_cast<unsigned char>(buf[n])))
                    ++n;
                if (unit == 'U') {
                    // The label stays after the whole part.
                    const char* label = std::strchr(buf, ' ');
                    std::string whole(buf, n);
                    if (label) whole += label;
                    std::snprintf(buf, sizeof buf, "%s", whole.c_str());
                } else {
                    buf[n] = 0;
                }
            }
        } else {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        }
        s += buf;
    }
    return out->AddItems(s.c_str(), int(s.size()) + 1) ? 1 : 0;
}

int CATALOG::BuildScriptTexts(int block, const LSBLOCKCALL* calls, char* name, LIST* description,
                              int language) const {
    (void)language;
    std::string n, d, more;
    bool firstCall = true;
    for (int i = 0; calls && i < calls->Count(); ++i) {
        const BLOCKCALL* k = calls->Call(i);
        if (k->kind != 0 || (k->callFlags & CALLF_PREFIX) || k->HasCategoryLink()) continue;
        const int target = ResolveBlockRef(block, k->code);
        if (target < 0) continue;
        if (!(k->callFlags3 & 0x0100)) { // NTC
            std::string part;
            if (k->texts[kCallTextTC] && *k->texts[kCallTextTC]) {
                part.assign(k->texts[kCallTextTC], strnlen(k->texts[kCallTextTC], 30));
            } else {
                char buf[160] = {};
                GetItemName(buf, 9, target, 0, 0, sizeof buf);
                part = buf;
                const size_t at = part.find('@');
                if (at != std::string::npos) part.resize(at);
            }
            part = Expanded(this, part, k->size, 0);
            const size_t room = n.size() < kNameLength ? kNameLength - n.size() : 0;
            if (part.size() <= room)
                n += part;
            else if (room > 4)
                n += part.substr(0, room);
        }
        if (!(k->callFlags3 & 0x0200)) { // NTL
            std::string part = k->texts[kCallTextTL] && *k->texts[kCallTextTL]
                                   ? std::string(k->texts[kCallTextTL])
                                   : TextOf(this, 9, target, 23);
            const size_t cr = part.find_first_of("\r\n");
            if (cr != std::string::npos) {
                if (firstCall) more = part.substr(cr);
                part.resize(cr);
            }
            d += Expanded(this, part, k->size, 2);
        }
        firstCall = false;
    }
    d += more;
    if (d.compare(0, 3, " - ") == 0) d.erase(0, 3);
    if (name) std::snprintf(name, kNameLength + 1, "%s", n.c_str());
    if (description && description->itemSize == 1) {
        description->Clear();
        description->AddItems(d.c_str(), int(d.size()) + 1);
    }
    return 1;
}

int CATALOG::SetScriptTexts(const char* script, int block, int setName, int setDescription,
                            int language) {
    if (!script || block < 0 || block >= UseList(9)->count || IsOnDemand()) return 0;
    LSBLOCKCALL calls;
    calls.Create();
    int ok = calls.Set(this, 1, script);
    char name[kNameLength + 1] = {};
    LIST description;
    description.Create(64, 1);
    if (ok) ok = BuildScriptTexts(block, &calls, name, &description, language);
    if (ok && setName) {
        char* stored = static_cast<char*>(UseList(7)->UseItem(block));
        if (stored) {
            std::memset(stored, 0, 31);
            std::memcpy(stored, name, std::strlen(name));
        }
    }
    if (ok && setDescription) {
        LSCHAR text;
        text.Create(kLsCharStep, 1);
        const char* d =
            description.count > 0 ? static_cast<const char*>(description.UseItem(0)) : "";
        ok = text.AddString(d) && SetItemText(&text, 9, block, 23);
        text.Destroy();
    }
    description.Destroy();
    calls.Destroy();
    return ok;
}

int CATALOG::ExpandDirectiveMarkers(char* text, int list, int cluster, int item) const {
    if (!text) return 0;
    int rank = item;
    if (cluster >= 0) {
        const VLIST* v = UseVList(list);
        const int start = v ? CATALOG_ClusterStart(v, cluster) : -1;
        if (start < 0) return 0;
        rank = start + item;
    }
    char code[80] = {};
    GetItemCode(code, list, rank, IsOnDemand() ? fileHandle : 0, sizeof code);
    const std::string catalogueCode(this->code, strnlen(this->code, sizeof this->code));
    std::string languageCode = "FRA";
    (void)language;
    std::string s;
    for (const char* p = text; *p;) {
        if (Starts(p, "%code")) {
            s += CATALOG_PercentEncode(code), p += 5;
        } else if (Starts(p, "%b")) {
            s += CATALOG_PercentEncode(code), p += 2;
        } else if (Starts(p, "%c")) {
            s += CATALOG_PercentEncode(catalogueCode), p += 2;
        } else if (Starts(p, "%l")) {
            s += languageCode, p += 2;
        } else {
            s += *p++;
        }
    }
    std::snprintf(text, kDirectiveLength, "%s", s.c_str());
    return 1;
}

int CATALOG::OpenItemUrl(int list, int cluster, int item, HWND window, int testOnly,
                         HFILE file) const {
    (void)file;
    int rank = item;
    if (cluster >= 0) {
        const VLIST* v = UseVList(list);
        const int start = v ? CATALOG_ClusterStart(v, cluster) : -1;
        if (start < 0) return 0;
        rank = start + item;
    }
    const std::string script = TextOf(this, list, rank, 24);
    size_t at = std::string::npos;
    for (size_t i = 0; i + 4 <= script.size(); ++i)
        if (Starts(script.c_str() + i, "@url")) {
            at = i + 4;
            break;
        }
    if (at == std::string::npos) return 0;
    const size_t open = script.find('"', at);
    const size_t close = open == std::string::npos ? open : script.find('"', open + 1);
    if (close == std::string::npos) return 0;
    char url[kDirectiveLength] = {};
    std::snprintf(url, sizeof url, "%s", script.substr(open + 1, close - open - 1).c_str());
    ExpandDirectiveMarkers(url, list, cluster, item);
    // Only web addresses leave the catalogue: a file or relative address is not opened.
    if (!testOnly && CATALOG_IsWebAddress(url))
        ShellExecuteA(window, nullptr, url, nullptr, nullptr, 0);
    return 1;
}
