/*
 * Holds the current table of functions that serve estimates, at first a built-in one that finds no
 * coefficient record and no currency rate. Installing a table keeps its pointer, not a copy, so it
 * must outlive its use.
 */
#include "engine/scene/estimate_services.h"

#include "engine/scene/scene.h"
#include "platform/kernel/clock.h"

namespace {

const SUPCOEFF* NoCoeffRecord(SUPLIST*, const char*, const char*, int, int, int* vatFlag) {
    if (vatFlag) *vatFlag = 0;
    return nullptr;
}

int NoCurrencyRates(const SCENE*, const char*, double* rate, double* firstRate) {
    if (rate) *rate = 0;
    if (firstRate) *firstRate = 0;
    return 0;
}

int SceneCurrencySymbol(const SCENE* scene, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!scene) return 0;
    int i = 0;
    // The field's own size is a bound too, in case the text fills it without a final zero. With
    // size 4, at most three characters are copied.
    for (; i < size - 1 && i < int(sizeof(scene->currency)) && scene->currency[i]; ++i)
        out[i] = scene->currency[i];
    out[i] = 0;
    return i > 0 ? 1 : 0;
}

int NoPlugins(SCENE*, int, const char*, int32_t) {
    return 1;
}

int64_t SystemNow() {
    return int64_t(platform::UnixTimeNow());
}

const ESTIMATESERVICES kDefault = {NoCoeffRecord, NoCurrencyRates, SceneCurrencySymbol, NoPlugins,
                                   SystemNow};
const ESTIMATESERVICES* gServices = &kDefault;

} // namespace

const ESTIMATESERVICES* UseEstimateServices() {
    return gServices;
}

const ESTIMATESERVICES* SetEstimateServices(const ESTIMATESERVICES* services) {
    const ESTIMATESERVICES* old = gServices;
    // Null brings the built-in table back, so the current pointer is never null.
    gServices = services ? services : &kDefault;
    return old;
}

const ESTIMATESERVICES* UseDefaultEstimateServices() {
    return &kDefault;
}
