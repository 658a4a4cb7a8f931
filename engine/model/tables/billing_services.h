// What the estimate and the scene ask of the session layer's billing records: the currencies of the
// parameter tables and the billbook lines. One table of function pointers, replaced as a whole:
// tests install doubles; the production table answers from the real tables and billbook.
#pragma once

#include "engine/model/tables/tmem.h"

#include <cstdint>

struct BILLINGSERVICES {
    // 1 with the currency whose code equals the text (case ignored) in out; 0 with out zeroed.
    int (*getCurrencyFromCode)(TMEM* tmem, CURRENCY* out, const char* code);
    // Spreads the ten 55-byte lines over a total in cents (nothing when it equals their sum).
    void (*setTotal)(uint8_t* billbook, int totalCents);
    // Engine-wide: spread amounts rounded to whole currency units.
    void (*setRoundToUnits)(int on);
    // 1 with the code of the tables' first currency in out (size bytes); 0 with out empty.
    // May be null: no tables.
    int (*getFirstCurrencyCode)(TMEM* tmem, char* out, int size);
};
const BILLINGSERVICES* UseBillingServices();
// Installs a table (null: the production one); returns the one it replaces.
const BILLINGSERVICES* SetBillingServices(const BILLINGSERVICES* services);
const BILLINGSERVICES* UseDefaultBillingServices();

// Through the table in force.
int TMEM_GetCurrencyFromCode(TMEM* tmem, CURRENCY* out, const char* code);
int TMEM_GetFirstCurrencyCode(TMEM* tmem, char* out, int size);
// The number of decimals of a currency's amounts, by its ISO code: 0 for the currencies
// without minor unit, 3 for those in thousandths, 2 for every other code; -1 for an empty code.
int CURRENCY_DecimalsOfCode(const char* code);
// The decimals of the installation's currency: the first currency of the parameter tables
// (the currency their rates refer to, veltura.cfg), else, without tables, the Windows
// currency setting (WIN.INI [intl] iCurrDigits, 2 when unset).
int TMEM_GetCurrencyDecimals(TMEM* tmem);
void BILLBOOK_SetTotal(uint8_t* billbook, int totalCents);
void BILLBOOK_SetRoundToUnits(int on);
// The engine-wide flag the production table sets.
int BILLBOOK_GetRoundToUnits();
