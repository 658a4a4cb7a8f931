// Prices of placed objects: the pricing of each object from its catalogue and coefficients, the
// amounts of one object, the result of a coefficient search and the ids of the object price
// keywords. The bits of the object and scene records that pricing reads and writes lie with the
// scene (engine/model/scene/price_bits.h).
#pragma once

#include <vector>

#include "engine/base/api.h"
#include "engine/model/scene/price_bits.h"

#include <cstdint>

struct OBJECT;
struct SCENE;

// Flag bits of a coefficient search result.
constexpr uint16_t kCoeffsByUser = 0x1;
constexpr uint16_t kCoeffsWithVAT = 0x2;

// The four coefficients of an object, in record order of the supplier list: point value,
// purchase coefficient, bottom sales coefficient, default sales coefficient.
struct OBJCOEFFS {
    double pointValue;
    double purchase;
    double bottomSales;
    double defaultSales;
    uint16_t flags;
};

// Ids of the object price keywords.
enum ObjectPriceKeyword : int {
    kKwPurchaseUnitPoints = 4316,
    kKwPurchaseTotalPoints = 4317,
    kKwPurchaseUnit = 4318,
    kKwPurchaseTotal = 4319,
    kKwRefSellingUnitVATIncl = 4320,
    kKwRefSellingUnitVATExcl = 4321,
    kKwGrossSellingUnitVATIncl = 4322,
    kKwGrossSellingUnitVATExcl = 4323,
    kKwSellingUnitVATIncl = 4324,
    kKwSellingUnitVATExcl = 4325,
    kKwSellingTotalVATIncl = 4326,
    kKwSellingTotalVATExcl = 4327,
    kKwEcoPartVATIncl = 4345,
    kKwEcoPartVATExcl = 4346,
    kKwCostUnit = 4348,
    kKwCostTotal = 4349,
};

// Room a price keyword's text needs (a formatted double).
constexpr int kPriceKeywordTextSize = 64;

namespace orvex {

// Amounts are doubles in the scene's currency; catalogue prices are hundredths of points.
// UpdateObjectPrice recomputes one object.
int UpdateObjectPrice(SCENE* scene, OBJECT* object, int updateCoefficients);
// Every priced object in list order, stopping at the first failure; 1 when all succeeded.
// refresh first reloads the headings from the configuration.
int UpdateObjectsPrice(SCENE* scene, int refresh);
// The object's catalogue points; the outs (may be null) get the last base price and the
// last price. 1, also without catalogue; 0 when the catalogue cannot be opened.
int CalcObjectCatalogPrices(SCENE* scene, OBJECT* object, int refreshTexts, double* lastBasePrice,
                            double* lastPrice);
// One contribution to the running prices (hundredths of points, -100 none).
void AddPriceContribution(SCENE* scene, OBJECT* object, int32_t price, int32_t basePrice,
                          int unitKind, int unitQuantity, int first, int adds);
// A price scaled by a price unit kind (running: the running value kinds 32 and 52 use).
double ScalePriceByUnitKind(SCENE* scene, const OBJECT* object, double price, int unitKind,
                            int unitQuantity, double running);
// The special-rule price of a constituent (unit kind 34); the price unchanged otherwise.
double GetRuleElementPrice(SCENE* scene, OBJECT* object, double price);
// Coefficients from the supplier list or a like object; 1 when found.
int FindObjectCoefficients(SCENE* scene, OBJECT* object, struct OBJCOEFFS* out);
void UpdateObjectCoefficients(SCENE* scene, OBJECT* object);
void DecodeNetPurchaseCoefficient(SCENE* scene, OBJECT* object, struct OBJCOEFFS* coeffs);
// The six unit prices; out (may be null) gets two values, normally purchase and net
// purchase. 1. Exported: the flat tests price an object through the engine library itself.
ORVEX_API int CalcObjectRefAndBrutPrices(SCENE* scene, OBJECT* object, double* out = nullptr);
// The eight amounts (each out may be null): purchase, net purchase, cost, net cost totals,
// reference without and with VAT, selling without and with VAT. Quantity -1: the object's
// own. 1 when the object has amounts, else 0 with every given out 0.
int GetObjectPrice(SCENE* scene, OBJECT* object, double quantity, double* purchase,
                   double* netPurchase, double* cost, double* netCost, double* refExcl,
                   double* refIncl, double* sellExcl, double* sellIncl, int decimals,
                   int byQuantity, int withDiscount);
// The same for the object at a rank, summed over its constituents when its amounts come
// from them.
int GetObjectPriceByRank(SCENE* scene, long rank, double quantity, double* purchase,
                         double* netPurchase, double* cost, double* netCost, double* refExcl,
                         double* refIncl, double* sellExcl, double* sellIncl, int decimals,
                         int byQuantity, int withDiscount);
double GetObjectHeadingVATCoeff(const SCENE* scene, const OBJECT* object);
// GetObjectPrice with the object's VAT coefficient given (GetObjectHeadingVATCoeff's): for a
// pass over many objects that reads the coefficients once (HeadingVATCoeffs).
int GetObjectPriceAtVAT(SCENE* scene, OBJECT* object, double vat, double quantity, double* purchase,
                        double* netPurchase, double* cost, double* netCost, double* refExcl,
                        double* refIncl, double* sellExcl, double* sellIncl, int decimals,
                        int byQuantity, int withDiscount);
// GetObjectHeadingVATCoeff of any object of the scene, the headings' coefficients read once:
// a pass over every object then looks up no heading record per object. Holds while the
// headings and the scene's coefficients stay as they were.
class HeadingVATCoeffs {
  public:
    explicit HeadingVATCoeffs(const SCENE* scene);
    double Of(const OBJECT* object) const;

  private:
    std::vector<double> byHeading_; // the coefficient of an object of each heading
    double open_ = 0;               // of an open line
    double scene_ = 0;              // of an object under no heading
};
double GetObjectCatalogVATCoeff(const SCENE* scene, const OBJECT* object);
// One price keyword's value as text into out (size bytes), or an empty text.
void GetObjectPriceFromKeyWord(SCENE* scene, char* out, int keyword, int decimals, long rank,
                               double quantity, int size = 64);
// Constituent prices folded into a parent priced from its constituents.
void SumConstituentPrices(SCENE* scene, OBJECT* object);
void UpdateConstituentParentPrice(SCENE* scene, OBJECT* object);
// Finish texts of the flat interface; the texts hold kFinishesTextSize bytes.
int GetObjectFinishesText(SCENE* scene, long rank, char* description, char* codes);
int SetObjectFinishesText(SCENE* scene, long rank, const char* codes);
int PreviewObjectFinishChange(SCENE* scene, long rank, char* description, char* codes, int line,
                              int choice, int apply);
// Raises a plug-in event for an object id; 0 when a plug-in vetoed it.
int CallPluginsFunctionIfExist(SCENE* scene, int event, const char* name, int32_t objectId);

} // namespace orvex
