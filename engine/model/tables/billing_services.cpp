/*
 * Answers currency and billbook requests through a replaceable table of function pointers,
 * g_billing, which starts at the production table and is never null. The wrappers call the table
 * in force and tidy arguments around it; only BILLBOOK_GetRoundToUnits goes straight to the
 * BILLBOOK flag. TMEM_GetCurrencyDecimals chains them: first currency code, then its decimals,
 * then the Windows setting when there is no code.
 */
#include "engine/model/tables/billing_services.h"

#include "engine/model/tables/billbook.h"

#include "platform/kernel/profile.h"

#include <cstring>
#include <strings.h>

namespace {

int TablesCurrency(TMEM* tmem, CURRENCY* out, const char* code) {
    if (!tmem) {
        if (out) std::memset(out, 0, sizeof *out);
        return 0;
    }
    return tmem->GetCurrencyFromCode(code, out);
}

void SpreadTotal(uint8_t* billbook, int total) {
    if (billbook) reinterpret_cast<BILLBOOK*>(billbook)->SetTotal(total);
}

int TablesFirstCurrency(TMEM* tmem, char* out, int size) {
    if (!tmem || tmem->lists[kTmemCurrencies].count <= 0) return 0;
    tmem->GetCurrencyCode(0, out, size);
    return out[0] ? 1 : 0;
}

const BILLINGSERVICES kDefaultBilling = {TablesCurrency, SpreadTotal, BILLBOOK::SetRoundToUnits,
                                         TablesFirstCurrency};
const BILLINGSERVICES* g_billing = &kDefaultBilling;

} // namespace

const BILLINGSERVICES* UseBillingServices() {
    return g_billing;
}
// Keeps the pointer, not a copy, so an installed table must outlive its use. Passing the returned
// pointer back later restores the previous table.
const BILLINGSERVICES* SetBillingServices(const BILLINGSERVICES* services) {
    const BILLINGSERVICES* old = g_billing;
    g_billing = services ? services : &kDefaultBilling;
    return old;
}
const BILLINGSERVICES* UseDefaultBillingServices() {
    return &kDefaultBilling;
}

int TMEM_GetCurrencyFromCode(TMEM* tmem, CURRENCY* out, const char* code) {
    return g_billing->getCurrencyFromCode(tmem, out, code ? code : "");
}
void BILLBOOK_SetTotal(uint8_t* billbook, int totalCents) {
    g_billing->setTotal(billbook, totalCents);
}
void BILLBOOK_SetRoundToUnits(int on) {
    g_billing->setRoundToUnits(on);
}
int BILLBOOK_GetRoundToUnits() {
    return BILLBOOK::GetRoundToUnits();
}

int TMEM_GetFirstCurrencyCode(TMEM* tmem, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    // The text is cleared again on failure because the called function may have written part of a
    // code.
    if (!g_billing->getFirstCurrencyCode || !g_billing->getFirstCurrencyCode(tmem, out, size)) {
        out[0] = 0;
        return 0;
    }
    out[size - 1] = 0;
    return 1;
}

int CURRENCY_DecimalsOfCode(const char* code) {
    if (!code || !*code) return -1;
    // ISO 4217 minor units that are not 2.
    static constexpr struct {
        const char* code;
        int decimals;
    } kOther[] = {{"BHD", 3}, {"BIF", 0}, {"CLP", 0}, {"DJF", 0}, {"GNF", 0}, {"IQD", 3},
                  {"ISK", 0}, {"JOD", 3}, {"JPY", 0}, {"KMF", 0}, {"KRW", 0}, {"KWD", 3},
                  {"LYD", 3}, {"OMR", 3}, {"PYG", 0}, {"RWF", 0}, {"TND", 3}, {"UGX", 0},
                  {"UYI", 0}, {"VND", 0}, {"VUV", 0}, {"XAF", 0}, {"XOF", 0}, {"XPF", 0}};
    // Case is ignored: "jpy" gives 0, "KWD" 3, and a code not listed, such as "EUR", falls through
    // to 2.
    for (const auto& c : kOther)
        if (strcasecmp(code, c.code) == 0) return c.decimals;
    return 2;
}

int TMEM_GetCurrencyDecimals(TMEM* tmem) {
    char code[16] = {};
    if (TMEM_GetFirstCurrencyCode(tmem, code, sizeof code) && code[0])
        return CURRENCY_DecimalsOfCode(code);
    const int digits = int(GetProfileIntA("intl", "iCurrDigits", 2));
    // A setting outside 0 to 9 is not used: 12 gives 2.
    return digits >= 0 && digits <= 9 ? digits : 2;
}
