/*
 * Answers pricing's service calls from data a test has loaded. The table holds plain static
 * functions with no object argument, so they reach the double through gCurrent, the latest one
 * constructed. Doubles may nest, each keeping the one before it, and must be destroyed in reverse
 * order.
 */
#include "tests/support/estimate_services_double.h"

#include <cstring>

namespace {
EstimateServicesDouble* gCurrent = nullptr;
}

EstimateServicesDouble::EstimateServicesDouble() {
    table_ = {CoeffRecord, Rates, FirstSymbol, Plugins, Now};
    outer_ = gCurrent;
    gCurrent = this;
    previous_ = SetEstimateServices(&table_);
}

EstimateServicesDouble::~EstimateServicesDouble() {
    // When the default table was installed before, null is passed rather than that table's
    // address.
    SetEstimateServices(previous_ == UseDefaultEstimateServices() ? nullptr : previous_);
    gCurrent = outer_;
}

SUPCOEFF EstimateServicesDouble::Record(float pointValue, float purchase, float bottom,
                                        float defaultSales) {
    SUPCOEFF r;
    std::memset(&r, 0, sizeof r);
    r.coeffs[0] = pointValue;
    r.coeffs[1] = purchase;
    r.coeffs[2] = bottom;
    r.coeffs[3] = defaultSales;
    for (int i = 4; i < 7; ++i)
        r.coeffs[i] = 1.0f;
    return r;
}

void EstimateServicesDouble::AddRecord(const std::string& key, const SUPCOEFF& record, int vat) {
    records_[key] = Entry{record, vat};
}

void EstimateServicesDouble::SetRates(const std::string& symbol, double rate, double firstRate) {
    rates_[symbol] = {rate, firstRate};
}

const SUPCOEFF* EstimateServicesDouble::CoeffRecord(SUPLIST*, const char* catalog,
                                                    const char* reference, int family,
                                                    int modelChoice, int* vat) {
    EstimateServicesDouble* d = gCurrent;
    // Cleared before any return, so a failed lookup leaves 0 here.
    if (vat) *vat = 0;
    if (!d) return nullptr;
    d->lookups.push_back({catalog ? catalog : "", reference ? reference : "", family, modelChoice});
    // Only a null reference falls back to the model choice: 3 gives "#model3". Catalogue and
    // family are logged but take no part in the key.
    const std::string key =
        reference ? std::string(reference) : "#model" + std::to_string(modelChoice);
    auto it = d->records_.find(key);
    if (it == d->records_.end()) return nullptr;
    if (vat) *vat = it->second.vat;
    // The caller gets a pointer to this one copy, which the next successful lookup overwrites.
    d->last_ = it->second.record;
    return &d->last_;
}

int EstimateServicesDouble::Rates(const SCENE*, const char* symbol, double* rate,
                                  double* firstRate) {
    EstimateServicesDouble* d = gCurrent;
    if (!d || !symbol) return 0;
    auto it = d->rates_.find(symbol);
    // An unknown symbol returns 0 and leaves both outputs untouched.
    if (it == d->rates_.end()) return 0;
    *rate = it->second.first;
    *firstRate = it->second.second;
    return 1;
}

int EstimateServicesDouble::FirstSymbol(const SCENE* scene, char* out, int size) {
    return UseDefaultEstimateServices()->getFirstCurrencySymbol(scene, out, size);
}

int EstimateServicesDouble::Plugins(SCENE*, int event, const char* name, int32_t id) {
    if (gCurrent) gCurrent->events.push_back({event, name ? name : "", id});
    return 1;
}

int64_t EstimateServicesDouble::Now() {
    return gCurrent ? gCurrent->now_ : 0;
}
