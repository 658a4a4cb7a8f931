/*
 * Answers the estimate's outside questions (supplier coefficients, currency rates and symbol,
 * plugin events, the time) through a table of function pointers. One file-wide pointer holds the
 * current table and starts on the built-in one; callers fetch it, and an installer swaps it. The
 * built-in event entry forwards to a separately installed raiser.
 */
#include "engine/model/estimate/estimate_services.h"

#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cstring>

namespace {

const SUPCOEFF* ListCoeffRecord(SUPLIST* list, const char* catalog, const char* reference,
                                int family, int modelChoice, int* vatFlag) {
    // Cleared first, so a null list still leaves the flag at 0. The list's method takes the model
    // choice before the family, the reverse of this function's order.
    if (vatFlag) *vatFlag = 0;
    return list ? list->GetObjectCoeffRecord(catalog, reference, modelChoice, family, vatFlag)
                : nullptr;
}

// The catalogue's currency (by symbol, else by code) and the first currency of the tables.
int TablesCurrencyRates(const SCENE* scene, const char* symbol, double* rate, double* firstRate) {
    if (rate) *rate = 0;
    if (firstRate) *firstRate = 0;
    const TMEM* tables = scene ? scene->UseTmem() : nullptr;
    if (!tables || !symbol || tables->lists[kTmemCurrencies].count <= 0) return 0;
    CURRENCY c{};
    // The code is tried only when no symbol matches; when neither does, both rates stay 0.
    if (!tables->GetCurrencyFromSymbol(symbol, &c) && !tables->GetCurrencyFromCode(symbol, &c))
        return 0;
    const auto* first = static_cast<const CURRENCY*>(tables->lists[kTmemCurrencies].UseItem(0));
    if (rate) *rate = c.rate;
    if (firstRate && first) *firstRate = first->rate;
    return 1;
}

// The symbol of the tables' first currency; a scene without tables answers with its own.
int SceneCurrencySymbol(const SCENE* scene, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!scene) return 0;
    if (const TMEM* tables = scene->UseTmem()) {
        const auto* first = static_cast<const CURRENCY*>(tables->lists[kTmemCurrencies].UseItem(0));
        // Tables without a first currency give an empty text and 0; the scene's own currency is
        // not tried.
        if (!first) return 0;
        // The field may be full with no terminator, so the length is bounded; with size 4, a
        // five-letter symbol is cut to three letters and still returns 1.
        const size_t n = std::min(strnlen(first->symbol, sizeof first->symbol), size_t(size - 1));
        std::memcpy(out, first->symbol, n);
        out[n] = 0;
        return n > 0 ? 1 : 0;
    }
    int i = 0;
    for (; i < size - 1 && i < int(sizeof(scene->currency)) && scene->currency[i]; ++i)
        out[i] = scene->currency[i];
    out[i] = 0;
    return i > 0 ? 1 : 0;
}

// Pricing raises its events with the object's id and no window.
PluginEventRaiser g_raisePluginEvent = nullptr;

int RaisePluginEvent(SCENE* scene, int event, const char*, int32_t objectId) {
    // Without a raiser the answer is 1; the text argument is ignored.
    return g_raisePluginEvent ? g_raisePluginEvent(scene, event, objectId) : 1;
}

int64_t SystemNow() {
    return int64_t(platform::UnixTimeNow());
}

const ESTIMATESERVICES kDefault = {ListCoeffRecord, TablesCurrencyRates, SceneCurrencySymbol, RaisePluginEvent,
                                   SystemNow};
const ESTIMATESERVICES* gServices = &kDefault;

} // namespace

const ESTIMATESERVICES* UseEstimateServices() {
    return gServices;
}

const ESTIMATESERVICES* SetEstimateServices(const ESTIMATESERVICES* services) {
    const ESTIMATESERVICES* old = gServices;
    // Only the pointer is kept, so the table must outlive its use; null brings back the built-in
    // one.
    gServices = services ? services : &kDefault;
    return old;
}

const ESTIMATESERVICES* UseDefaultEstimateServices() {
    return &kDefault;
}

void SetPluginEventRaiser(PluginEventRaiser raiser) {
    g_raisePluginEvent = raiser;
}
