// What a new scene and the scene writer ask of modules that are not here yet: the session
// layer's scene-settings reader, headings, billbook and parameter tables. Each function keeps
// its owner's name; the owners replace these bodies.
#pragma once

#include "platform/kernel/files.h"

#include <cstdint>

struct SCENE;
struct TMEM;

// Reads the scene settings of the scene's bound INI file, section [Scene]. This stand-in reads
// the measure unit (`Unit`), the room size (`Dim`) and the VAT coefficients (`VATCoeff`).
void SCENE_ReadSettings(SCENE* scene);
// Loads the headings of the INI file's [Headings] section (none here).
void SCENE_LoadHeadings(SCENE* scene, const char* iniPath);
// Billbook lines from the parameter tables (none here: the lines stay empty).
void BILLBOOK_InitFromSetup(SCENE* scene, TMEM* tmem);
// Recomputes the billbook total before a save: the scene's grand total handed to the billbook.
void SCENE_UpdateBillbookTotal(SCENE* scene);
// The current user's code and the per-user INI file (0: none, always without tables); the
// first currency of the tables through the billing services.
int TMEM_GetCurUserCode(TMEM* tmem, char* out, int size);
int TMEM_GetCurUserIniFileName(TMEM* tmem, char* out, int size);
int TMEM_GetFirstCurrencyCode(TMEM* tmem, char* out, int size);

#pragma pack(push, 1)
// A currency record of the parameter tables (54 bytes); the estimate reads only the rate.
struct CURRENCY {
    char code[4];   // 0: three letters and the NUL
    char symbol[6]; // 4
    char name[32];  // 10
    uint8_t pad[4]; // 42
    double rate;    // 46: units of this currency per unit of the reference currency
};
#pragma pack(pop)
static_assert(sizeof(CURRENCY) == 54);

// The billbook lines of a scene and the currencies, owned by the session layer. One table of
// function pointers, replaced as a whole: tests install doubles; the production table knows
// no currency and spreads the billbook itself.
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

int TMEM_GetCurrencyFromCode(TMEM* tmem, CURRENCY* out, const char* code);
void BILLBOOK_SetTotal(uint8_t* billbook, int totalCents);
void BILLBOOK_SetRoundToUnits(int on);
// The production flag set by BILLBOOK_SetRoundToUnits.
int BILLBOOK_GetRoundToUnits();
