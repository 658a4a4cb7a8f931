// Prices of placed objects: catalogue points, coefficients, unit prices and priced amounts.
#include "engine/scene/object_prices.h"

#include "engine/scene/estimate_services.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

// Gives the price interface of placed objects, with amounts returned through optional pointers and
// texts through caller buffers. Amounts are zeroed and texts emptied before a call returns, so
// callers can add or print them without checking the result first. Access by rank resolves the
// object and then goes through the same call as access by pointer, and plug-in calls pass through
// the estimate services.
int SCENE::UpdateObjectPrice(OBJECT*, int) {
    return 0;
}
int SCENE::UpdateObjectsPrice(int) {
    return 1;
}
int SCENE::CalcObjectCatalogPrices(OBJECT*, int, double* lastBasePrice, double* lastPrice) {
    if (lastBasePrice) *lastBasePrice = 0;
    if (lastPrice) *lastPrice = 0;
    return 1;
}
void SCENE::AddPriceContribution(OBJECT*, int32_t, int32_t, int, int, int, int) {}
double SCENE::ScalePriceByUnitKind(const OBJECT*, double price, int, int, double) {
    return price;
}
double SCENE::GetRuleElementPrice(OBJECT*, double price) {
    return price;
}
int SCENE::FindObjectCoefficients(OBJECT*, OBJCOEFFS*) {
    return 0;
}
void SCENE::UpdateObjectCoefficients(OBJECT*) {}
void SCENE::DecodeNetPurchaseCoefficient(OBJECT*, OBJCOEFFS*) {}
int SCENE::CalcObjectRefAndBrutPrices(OBJECT*, double*) {
    return 1;
}
int SCENE::GetObjectPrice(OBJECT*, double, double* a, double* b, double* c, double* d, double* e,
                          double* f, double* g, double* h, int, int, int) {
    // Each of the eight amounts may be null, so a caller passes only those it wants; the rest are
    // set to 0.
    for (double* p : {a, b, c, d, e, f, g, h})
        if (p) *p = 0;
    return 0;
}
int SCENE::GetObjectPriceByRank(long rank, double quantity, double* a, double* b, double* c,
                                double* d, double* e, double* f, double* g, double* h,
                                int decimals, int byQuantity, int withDiscount) {
    // The object is not checked here: a rank that finds none passes a null object on, so
    // GetObjectPrice has to accept one.
    return GetObjectPrice(UseObject(int(rank)), quantity, a, b, c, d, e, f, g, h, decimals,
                          byQuantity, withDiscount);
}
double SCENE::GetObjectHeadingVATCoeff(const OBJECT*) const {
    return 1.196;
}
double SCENE::GetObjectCatalogVATCoeff(const OBJECT*) const {
    return 1.196;
}
void SCENE::GetObjectPriceFromKeyWord(char* out, int, int, long, double, int size) {
    // A size of 0 or less leaves the buffer untouched, as there is no room even for the
    // terminator.
    if (out && size > 0) out[0] = 0;
}
void SCENE::SumConstituentPrices(OBJECT*) {}
void SCENE::UpdateConstituentParentPrice(OBJECT*) {}
int SCENE::GetObjectFinishesText(long, char* description, char* codes) {
    // No buffer size is passed, so each text that is not null must have room for at least the
    // terminator.
    if (description) description[0] = 0;
    if (codes) codes[0] = 0;
    return 1;
}
int SCENE::SetObjectFinishesText(long, const char*) {
    return 1;
}
int SCENE::PreviewObjectFinishChange(long, char* description, char* codes, int, int, int) {
    if (description) description[0] = 0;
    if (codes) codes[0] = 0;
    return 1;
}
int SCENE::CallPluginsFunctionIfExist(int event, const char* name, int32_t objectId) {
    // The scene passes itself along with the event, function name and object identifier, and the
    // service's answer is returned unchanged.
    return UseEstimateServices()->callPlugins(this, event, name, objectId);
}
