/*
 * Compares, writes as XML and exchanges with a dialog the name, address and delivery records, and
 * splits a bill's total over a fixed set of lines. A delivery block hands its comparison and
 * output to its person and address, and the XML writers stop at the first element that fails. The
 * bill methods that index this[i] must be called on the first of kLines adjacent lines, since they
 * walk on from there. InitFromSetup fills names and percentages and then runs Spread, which turns
 * percentages into amounts; ComputePercentages goes the other way. One rounding switch serves all
 * bills.
 */
#include "engine/model/tables/billbook.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/user/dialog.h"
#include "platform/user/user_types.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Shared by all bill books and read only while Spread runs, so changing it leaves amounts already
// computed as they are until the next Spread.
int g_roundToUnits = 1; // on at start

// Amounts and percentages come from files: sums run in 64 bits and results are kept within
// the 32-bit fields instead of wrapping.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
// Converting a double outside the int32_t range is undefined in C++, so the limits are tested
// before the cast. NaN is the one value that differs from itself, and it becomes 0.
int32_t ClampDouble(double v) {
    if (!(v == v)) return 0;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(v);
}

// The bound n lets a field filled to its last byte, with no terminator, be compared without
// reading past it. Bytes after a terminator are ignored.
bool SameText(const char* a, const char* b, size_t n) {
    return strncmp(a, b, n) == 0;
}

} // namespace

// ---- person, address, delivery block ----

void PERSONNAME::Init() {
    std::memset(this, 0, sizeof *this);
    title = 1;
}

int PERSONNAME::IsEqual(const PERSONNAME& o) const {
    return title == o.title && SameText(name, o.name, sizeof name) &&
                   SameText(firstName, o.firstName, sizeof firstName)
               ? 1
               : 0;
}

// A title of 0 or less is left out and is no failure, while the two name elements are requested
// even when their texts are empty.
int PERSONNAME::WriteXml(LSXML* xml, int level) const {
    if (!xml) return 0;
    char n[32], f[32];
    orvex::CopyPadded(n, sizeof n, name);
    orvex::CopyPadded(f, sizeof f, firstName);
    if (title > 0 && !xml->AddSimpleLineElement(level, "TitleId", int32_t(title))) return 0;
    return xml->AddSimpleLineElement(level, "Name", n) &&
                   xml->AddSimpleLineElement(level, "FirstName", f)
               ? 1
               : 0;
}

void POSTALADDRESS::Init() {
    std::memset(this, 0, sizeof *this);
    country = 1;
}

int POSTALADDRESS::IsEqual(const POSTALADDRESS& o) const {
    for (int i = 0; i < 3; ++i)
        if (!SameText(lines[i], o.lines[i], sizeof lines[i])) return 0;
    return SameText(zip, o.zip, sizeof zip) && SameText(city, o.city, sizeof city) &&
                   country == o.country
               ? 1
               : 0;
}

// An address with no text and no positive country writes nothing and still returns 1, so a caller
// chaining calls goes on. One fresh from Init has country 1 and therefore does get its block.
int POSTALADDRESS::WriteXml(LSXML* xml, int level, const char* tag) const {
    if (!xml) return 0;
    char l[3][32], z[12], c[32];
    for (int i = 0; i < 3; ++i)
        orvex::CopyPadded(l[i], sizeof l[i], lines[i]);
    orvex::CopyPadded(z, sizeof z, zip);
    orvex::CopyPadded(c, sizeof c, city);
    bool empty = !l[0][0] && !l[1][0] && !l[2][0] && !z[0] && !c[0] && country <= 0;
    if (empty) return 1;
    // A block written for its texts alone still carries CountryId, with an empty text when the
    // country is 0 or less.
    const std::string countryText = country > 0 ? std::to_string(country) : std::string();
    return xml->AddTagBegin(tag ? tag : "Address", nullptr, level, 1) &&
                   xml->AddSimpleLineElement(level + 1, "Address1", l[0]) &&
                   xml->AddSimpleLineElement(level + 1, "Address2", l[1]) &&
                   xml->AddSimpleLineElement(level + 1, "Address3", l[2]) &&
                   xml->AddSimpleLineElement(level + 1, "ZipCode", z) &&
                   xml->AddSimpleLineElement(level + 1, "City", c) &&
                   xml->AddSimpleLineElement(level + 1, "CountryId", countryText.c_str()) &&
                   xml->AddTagEnd(tag ? tag : "Address", level, 1)
               ? 1
               : 0;
}

namespace {
// The three address lines use consecutive ids from kItemLine1, that is 1601 to 1603, so those ids
// must stay adjacent.
constexpr int kItemLine1 = 1601, kItemZip = 1604, kItemCity = 1605, kItemCountry = 1606;
}

void POSTALADDRESS::ToDialog(uint32_t dialog) const {
    char text[32];
    for (int i = 0; i < 3; ++i) {
        orvex::CopyPadded(text, sizeof text, lines[i]);
        SetDlgItemTextA(HWND(dialog), kItemLine1 + i, text);
    }
    orvex::CopyPadded(text, sizeof text, zip);
    SetDlgItemTextA(HWND(dialog), kItemZip, text);
    orvex::CopyPadded(text, sizeof text, city);
    SetDlgItemTextA(HWND(dialog), kItemCity, text);
    // The country combo box holds the country ids as item data.
    const int n = int(SendDlgItemMessageA(HWND(dialog), kItemCountry, CB_GETCOUNT, 0, LPARAM(0)));
    // The combo box is searched by id, not by position. When no entry carries this country, the
    // current selection stays as it was.
    for (int i = 0; i < n; ++i)
        if (SendDlgItemMessageA(HWND(dialog), kItemCountry, CB_GETITEMDATA, WPARAM(i), LPARAM(0)) ==
            LRESULT(country)) {
            SendDlgItemMessageA(HWND(dialog), kItemCountry, CB_SETCURSEL, WPARAM(i), LPARAM(0));
            break;
        }
}

void POSTALADDRESS::FromDialog(uint32_t dialog) {
    char text[64];
    auto read = [&](int item, char* to, size_t size) {
        // Emptied first, so that a control that can't be read yields an empty text and not the one
        // read before it.
        text[0] = 0;
        GetDlgItemTextA(HWND(dialog), item, text, sizeof text);
        STMT1(text, " \t");
        orvex::CopyPadded(to, size, text);
    };
    for (int i = 0; i < 3; ++i)
        read(kItemLine1 + i, lines[i], sizeof lines[i]);
    read(kItemZip, zip, sizeof zip);
    read(kItemCity, city, sizeof city);
    const LRESULT sel = SendDlgItemMessageA(HWND(dialog), kItemCountry, CB_GETCURSEL, 0, LPARAM(0));
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the country then keeps its
    // former value.
    if (sel >= 0)
        country = int16_t(SendDlgItemMessageA(HWND(dialog), kItemCountry, CB_GETITEMDATA,
                                              WPARAM(sel), LPARAM(0)));
}

// EM_LIMITTEXT restricts what the user types, not what ToDialog sets. The 30 and 10 characters
// fit, with a terminator, the 32 and 12 byte buffers WriteXml uses.
void POSTALADDRESS::LimitDialogTexts(uint32_t dialog) {
    for (int i = 0; i < 3; ++i)
        SendDlgItemMessageA(HWND(dialog), kItemLine1 + i, EM_LIMITTEXT, 30, LPARAM(0));
    SendDlgItemMessageA(HWND(dialog), kItemZip, EM_LIMITTEXT, 10, LPARAM(0));
    SendDlgItemMessageA(HWND(dialog), kItemCity, EM_LIMITTEXT, 30, LPARAM(0));
}

int DELIVERYBLOCK::IsEqual(const DELIVERYBLOCK& o) const {
    return person.IsEqual(o.person) && address.IsEqual(o.address) &&
                   SameText(phone, o.phone, sizeof phone) &&
                   SameText(extension, o.extension, sizeof extension)
               ? 1
               : 0;
}

// The person's and address's elements nest one level below the block's tag. An empty address adds
// nothing but reports success, so phone and extension still follow.
int DELIVERYBLOCK::WriteXml(LSXML* xml, int level, const char* tag) const {
    if (!xml) return 0;
    char p[22], e[12];
    orvex::CopyPadded(p, sizeof p, phone);
    orvex::CopyPadded(e, sizeof e, extension);
    const char* t = tag ? tag : "DeliveryAddress";
    return xml->AddTagBegin(t, nullptr, level, 1) && person.WriteXml(xml, level + 1) &&
                   address.WriteXml(xml, level + 1, "Address") &&
                   xml->AddSimpleLineElement(level + 1, "Phone", p) &&
                   xml->AddSimpleLineElement(level + 1, "Ext", e) && xml->AddTagEnd(t, level, 1)
               ? 1
               : 0;
}

// ---- billbook ----

void BILLBOOK::SetRoundToUnits(int on) {
    g_roundToUnits = on != 0;
}

int BILLBOOK::GetRoundToUnits() {
    return g_roundToUnits;
}

int32_t BILLBOOK::GetTotalAmount() const {
    int64_t s = 0;
    for (int i = 0; i < kLines; ++i)
        s += this[i].amount;
    return Clamp32(s);
}

int32_t BILLBOOK::GetTotalPercentage() const {
    int64_t s = 0;
    for (int i = 0; i < kLines; ++i)
        s += this[i].percentage;
    return Clamp32(s);
}

int BILLBOOK::IsEmpty() const {
    return GetTotalAmount() == 0 && GetTotalPercentage() == 0 ? 1 : 0;
}

int32_t BILLBOOK::InitFromSetup(int32_t total, const LIST* templates) {
    for (int i = 0; i < kLines; ++i) {
        BILLBOOK& l = this[i];
        std::memset(&l, 0, sizeof l);
        // 37 is the end of the last field read below, 35 plus 2 bytes. A line without a usable
        // template stays zeroed.
        if (!templates || i >= templates->count || templates->itemSize < 37) continue;
        const auto* t = static_cast<const uint8_t*>(templates->UseItem(i));
        if (!t) continue;
        std::memcpy(l.name, t, 30);
        // The number fields start at odd offsets, 31 and 35, so they are copied out bytewise
        // instead of being read through a misaligned pointer.
        int32_t pct;
        int16_t code;
        std::memcpy(&pct, t + 31, 4);
        std::memcpy(&code, t + 35, 2);
        l.percentage = pct;
        l.code = code;
        l.dueDate = kNoDate;
        l.settled = kNoDate;
    }
    return Spread(total);
}

// Returns the sum of the lines in use, which may differ from the total: percentages that don't add
// to 100 are not forced onto it.
int32_t BILLBOOK::Spread(int32_t total) {
    const double t = double(total);
    for (int i = 0; i < kLines; ++i) {
        BILLBOOK& l = this[i];
        // A settled line keeps its amount but still counts in both sums below, so the difference
        // falls on an unsettled line.
        if (!l.InUse() || l.IsSettled()) continue;
        double a = std::floor(t * double(l.percentage) * 0.01 + 0.5);
        // Rounds to a multiple of 100: 30 percent of 12350 is 3705, which becomes 3700.
        if (g_roundToUnits) a = orvex::RoundHalfAway(a / 100.0) * 100.0;
        l.amount = ClampDouble(a);
    }
    int64_t s = 0, p = 0;
    for (int i = 0; i < kLines; ++i)
        if (this[i].InUse()) {
            s += this[i].amount;
            p += this[i].percentage;
        }
    // Rounding can miss the total. With 10050 split 30, 30, 40 and rounding on, the lines get
    // 3000, 3000 and 4000; the missing 50 goes to the last one, making 4050, no longer a multiple
    // of 100.
    if (p == 100 && s != total) {
        int pick = -1;
        // Searches from the last line up, first for one with both percentage and name, then
        // percentage alone, then name alone. If every line is settled none is picked and the
        // difference remains.
        for (int pass = 0; pass < 3 && pick < 0; ++pass)
            for (int i = kLines - 1; i >= 0 && pick < 0; --i) {
                const BILLBOOK& l = this[i];
                if (l.IsSettled()) continue;
                const bool ok = pass == 0   ? l.percentage != 0 && l.name[0]
                                : pass == 1 ? l.percentage != 0
                                            : l.name[0] != 0;
                if (ok) pick = i;
            }
        if (pick >= 0) {
            const int64_t before = this[pick].amount;
            this[pick].amount = Clamp32(before + (int64_t(total) - s));
            // Adds what the line really gained, which is less than the difference if clamping cut
            // it.
            s += int64_t(this[pick].amount) - before;
        }
    }
    return Clamp32(s);
}

void BILLBOOK::SetTotal(int32_t total) {
    // Amounts that already add up to the total are kept, even where they don't follow the
    // percentages.
    if (GetTotalAmount() != total) Spread(total);
}

// Negative when the lines together exceed the total.
int32_t BILLBOOK::GetRemainder(int32_t total) const {
    int64_t s = 0;
    for (int i = 0; i < kLines; ++i)
        s += this[i].amount;
    return Clamp32(int64_t(total) - s);
}

int32_t BILLBOOK::GetRemainingPercentage() const {
    int64_t s = 0;
    for (int i = 0; i < kLines; ++i)
        s += this[i].percentage;
    return Clamp32(100 - s);
}

int32_t BILLBOOK::ComputePercentages() {
    int64_t s = 0;
    for (int i = 0; i < kLines; ++i)
        s += this[i].amount;
    // Avoids dividing by zero; the percentages stay untouched and 0 tells the caller so.
    if (s == 0) return 0;
    int64_t p = 0;
    for (int i = 0; i < kLines; ++i) {
        this[i].percentage =
            ClampDouble(orvex::RoundHalfAway(double(this[i].amount) / double(s) * 100.0));
        p += this[i].percentage;
    }
    // Whole percentages may not add to 100: three equal amounts give 33 each, 99 in all, so the
    // first line with an amount becomes 34. Such a line exists because the sum isn't zero.
    if (p != 100)
        for (int i = 0; i < kLines; ++i)
            if (this[i].amount != 0) {
                this[i].percentage = Clamp32(int64_t(this[i].percentage) + (100 - p));
                break;
            }
    return 1;
}
