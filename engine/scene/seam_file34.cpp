// Stand-ins of the session layer for the scene file (see the header).
#include "engine/scene/seam_file34.h"

#include "engine/base/date.h"
#include "engine/base/number.h"
#include "engine/scene/scene.h"
#include "engine/scene/seam_place37.h"
#include "platform/kernel/profile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void SCENE_ReadSettings(SCENE* scene) {
    const char* ini = scene->UseIniPath();
    int country = int(GetProfileIntA("intl", "iCountry", 0));
    int unitDefault = (country == 1 || country == 2) ? 3 : 0;
    int unit = ini ? int(GetPrivateProfileIntA("Scene", "Unit", unitDefault, ini)) : unitDefault;
    scene->SetMeasureUnit(unit);
    // A unit from the INI file that leaves the scene without a scale is replaced by the country's
    // default, before the room sizes are converted.
    if (scene->mmPerUnit == 0.0) scene->SetMeasureUnit(unitDefault);

    char text[128] = {};
    if (ini)
        GetPrivateProfileStringA("Scene", "Dim", "4000,4000,2500", text, sizeof text, ini);
    else
        std::snprintf(text, sizeof text, "4000,4000,2500");
    const char* p = text;
    int32_t room[3] = {};
    for (int i = 0; i < 3; ++i) {
        room[i] = scene->MMTextToSceneUnit(p);
        p = std::strchr(p, ',');
        // Missing sizes stay 0: "5000,3000" leaves the height at 0.
        if (!p) break;
        ++p;
    }
    scene->room.x = room[0];
    scene->room.y = room[1];
    scene->room.z = room[2];

    text[0] = 0;
    if (ini) GetPrivateProfileStringA("Scene", "VATCoeff", "", text, sizeof text, ini);
    p = text;
    for (int i = 0; i < 3; ++i) {
        double v = (p && *p) ? std::strtod(p, nullptr) : 0.0;
        // A missing, zero or unreadable coefficient becomes 1.196, so "1.2,,1.1" gives 1.2, 1.196
        // and 1.1.
        scene->vatCoefficients[i] = v != 0.0 ? v : 1.196;
        if (p) {
            p = std::strchr(p, ',');
            if (p) ++p;
        }
    }
    SCENE_ReadSystemObjectDefaults(scene);
}

void BILLBOOK_InitFromSetup(SCENE*, TMEM*) {}
void SCENE_UpdateBillbookTotal(SCENE* scene) {
    if (scene) scene->UpdateBillbookTotal();
}

namespace {

constexpr int kBillbookLines = 10;
constexpr int kBillbookLine = 55;

// A view on one line inside the billbook's bytes: SetAmount writes straight into the billbook.
// Values are copied with memcpy because offsets such as 33 and 37 are not aligned.
struct BillLine {
    uint8_t* p;
    int32_t Amount() const {
        int32_t v;
        std::memcpy(&v, p + 33, 4);
        return v;
    }
    void SetAmount(int32_t v) { std::memcpy(p + 33, &v, 4); }
    int32_t Percent() const {
        int32_t v;
        std::memcpy(&v, p + 37, 4);
        return v;
    }
    bool HasName() const { return p[2] != 0; }
    bool Dated() const {
        DATE_STRUCT d;
        std::memcpy(&d, p + 47, sizeof d);
        return d.IsValid() != 0;
    }
    // A line with neither a percentage nor a name takes no part in the spreading.
    bool Used() const { return Percent() != 0 || HasName(); }
};

int g_roundToUnits = 0;

int NoCurrency(TMEM*, CURRENCY* out, const char*) {
    if (out) std::memset(out, 0, sizeof *out);
    return 0;
}

// Undated lines get their percentage of the total, dated lines keep their amount, and one undated
// line takes up the rounding difference.
void SpreadTotal(uint8_t* billbook, int total) {
    if (!billbook) return;
    int64_t sum = 0;
    for (int i = 0; i < kBillbookLines; ++i)
        sum += BillLine{billbook + i * kBillbookLine}.Amount();
    // Amounts that already add up are left alone, even if they do not follow the percentages. This
    // sum covers all ten lines, the next one only the used lines.
    if (sum == total) return;
    int64_t percents = 0;
    sum = 0;
    for (int i = 0; i < kBillbookLines; ++i) {
        BillLine l{billbook + i * kBillbookLine};
        if (!l.Used()) continue;
        percents += l.Percent();
        if (!l.Dated()) {
            // For 10001 cents at 33, 33 and 34 percent the shares are 3300, 3300 and 3400, which
            // leaves 1 cent over. When rounding to units, 12345 becomes 12300.
            const double share = double(total) * l.Percent() / 100.0; // cents
            const double v =
                g_roundToUnits ? std::floor(share / 100.0 + 0.5) * 100.0 : std::floor(share + 0.5);
            l.SetAmount(orvex::RoundToInt32(v));
        }
        sum += l.Amount();
    }
    // The difference is placed only when the percentages make exactly 100; otherwise it is not a
    // mere rounding remainder.
    if (percents != 100 || sum == total) return;
    int pick = -1;
    // Looks from the last line up, first for a percentage with a name, then a percentage alone,
    // then a name alone. In the example the third line becomes 3401 if all are named and undated.
    for (int pass = 0; pass < 3 && pick < 0; ++pass)
        for (int i = kBillbookLines - 1; i >= 0 && pick < 0; --i) {
            BillLine l{billbook + i * kBillbookLine};
            if (l.Dated()) continue;
            const bool ok = pass == 0   ? l.Percent() != 0 && l.HasName()
                            : pass == 1 ? l.Percent() != 0
                                        : l.HasName();
            if (ok) pick = i;
        }
    if (pick < 0) return;
    BillLine l{billbook + pick * kBillbookLine};
    l.SetAmount(orvex::RoundToInt32(double(l.Amount()) + double(total - sum)));
}

void SetRoundFlag(int on) {
    g_roundToUnits = on != 0;
}

// The null last entry means that there are no currency tables; TMEM_GetFirstCurrencyCode tests for
// it.
const BILLINGSERVICES kDefaultBilling = {NoCurrency, SpreadTotal, SetRoundFlag, nullptr};
const BILLINGSERVICES* g_billing = &kDefaultBilling;

} // namespace

const BILLINGSERVICES* UseBillingServices() {
    return g_billing;
}
// The pointer is kept, not the table's contents, so the table must live as long as it is
// installed. Pass the returned one back to restore it.
const BILLINGSERVICES* SetBillingServices(const BILLINGSERVICES* services) {
    const BILLINGSERVICES* old = g_billing;
    g_billing = services ? services : &kDefaultBilling;
    return old;
}
const BILLINGSERVICES* UseDefaultBillingServices() {
    return &kDefaultBilling;
}

int TMEM_GetCurrencyFromCode(TMEM* tmem, CURRENCY* out, const char* code) {
    // An installed service receives an empty text instead of null.
    return g_billing->getCurrencyFromCode(tmem, out, code ? code : "");
}
void BILLBOOK_SetTotal(uint8_t* billbook, int totalCents) {
    g_billing->setTotal(billbook, totalCents);
}
void BILLBOOK_SetRoundToUnits(int on) {
    g_billing->setRoundToUnits(on);
}
// Reads the default table's own flag. With another table installed, BILLBOOK_SetRoundToUnits calls
// that table and changes this value only if it forwards the call.
int BILLBOOK_GetRoundToUnits() {
    return g_roundToUnits;
}

int TMEM_GetCurUserCode(TMEM*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
int TMEM_GetCurUserIniFileName(TMEM*, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 0;
}
int TMEM_GetFirstCurrencyCode(TMEM* tmem, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    // A failing service may have written part of a code, so the text is emptied again.
    if (!g_billing->getFirstCurrencyCode || !g_billing->getFirstCurrencyCode(tmem, out, size)) {
        out[0] = 0;
        return 0;
    }
    // Ends the text within the buffer whatever the service wrote.
    out[size - 1] = 0;
    return 1;
}
