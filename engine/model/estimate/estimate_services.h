// What pricing asks of the session layer that owns the scene: the supplier list's coefficient
// records, the currencies of the parameter tables, the plug-in events and the clock. One table
// of function pointers, replaced as a whole (tests install doubles; the production table answers
// with no supplier records, the scene's own currency, events delivered to no plug-in and the
// system clock).
#pragma once

#include <cstdint>

#include "engine/model/tables/suplist.h" // SUPCOEFF

struct SCENE;

// Plug-in events raised by pricing.
constexpr int kEventObjectCatalogPrices = 98;
constexpr int kEventObjectGrossSellingPrice = 99;

struct ESTIMATESERVICES {
    // The coefficient record for an object (reference null: by model choice or family; -1 for
    // an index not given); vatFlag (may be null) gets the catalogue entry's VAT flag. Null when
    // there is none. The record stays valid until the next call.
    const SUPCOEFF* (*getObjectCoeffRecord)(SUPLIST* list, const char* catalog,
                                            const char* reference, int family, int modelChoice,
                                            int* vatFlag);
    // The rate of the currency named by symbol and the rate of the tables' first currency; 0
    // when the tables do not know the symbol.
    int (*getCurrencyRates)(const SCENE* scene, const char* symbol, double* rate,
                            double* firstRate);
    // The symbol of the tables' first currency into out (size bytes); 0 when there is none.
    int (*getFirstCurrencySymbol)(const SCENE* scene, char* out, int size);
    // Raises a plug-in event with an object id; 0 when a plug-in vetoed it.
    int (*callPlugins)(SCENE* scene, int event, const char* name, int32_t objectId);
    // The current time in seconds since 1970.
    int64_t (*now)();
};

// The table in force (never null).
const ESTIMATESERVICES* UseEstimateServices();
// Installs a table (null: the production one); returns the one it replaces.
const ESTIMATESERVICES* SetEstimateServices(const ESTIMATESERVICES* services);
// The production table.
const ESTIMATESERVICES* UseDefaultEstimateServices();

// Raises a plug-in event for an object of the scene, without a window: 0 when a plug-in vetoed
// it. The production table raises its events through it; the plug-in layer installs it at the
// engine's start, and until then every event passes (1).
using PluginEventRaiser = int (*)(SCENE* scene, int event, int32_t objectId);
void SetPluginEventRaiser(PluginEventRaiser raiser); // null: none
