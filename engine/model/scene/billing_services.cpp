/*
 * Sends currency lookups and billbook settings through a table of function pointers that can be
 * exchanged at run time. The TMEM_ and BILLBOOK_ functions call whatever table g_billing points
 * to, which is the built-in one until SetBillingServices changes it. SCENE_UpdateBillbookTotal and
 * BILLBOOK_GetRoundToUnits go straight to the classes instead.
 */
#include "engine/model/scene/billing_services.h"

#include "engine/model/scene/billbook.h"
#include "engine/model/scene/scene.h"

#include <cstring>

void SCENE_UpdateBillbookTotal(SCENE* scene) {
    if (scene) scene->UpdateBillbookTotal();
}

namespace {

// Without tables the currency is zeroed, so the caller does not read leftover bytes after a 0.
int TablesCurrency(TMEM* tmem, CURRENCY* out, const char* code) {
    if (!tmem) {
        if (out) std::memset(out, 0, sizeof *out);
        return 0;
    }
    return tmem->GetCurrencyFromCode(code, out);
}

// The bytes are used in place as a BILLBOOK, so the pointer must be to a real one.
void SpreadTotal(uint8_t* billbook, int total) {
    if (billbook) reinterpret_cast<BILLBOOK*>(billbook)->SetTotal(total);
}

// Success is judged by the text alone, which is why TMEM_GetFirstCurrencyCode empties out
// beforehand.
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
// Keeps the pointer, not a copy, so the table must outlive its use. Null brings the built-in table
// back, and the returned one lets a caller restore what was set.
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
    // This entry may be null in an exchanged table; the other entries are called unchecked. A
    // failed call may have left part of a code, so the text is emptied again.
    if (!g_billing->getFirstCurrencyCode || !g_billing->getFirstCurrencyCode(tmem, out, size)) {
        out[0] = 0;
        return 0;
    }
    out[size - 1] = 0;
    return 1;
}
