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
// Recomputes the billbook total before a save (nothing to total here).
void SCENE_UpdateBillbookTotal(SCENE* scene);
// The current user's code, the per-user INI file and the first currency of the tables;
// 0 when there is none (always, without tables).
int TMEM_GetCurUserCode(TMEM* tmem, char* out, int size);
int TMEM_GetCurUserIniFileName(TMEM* tmem, char* out, int size);
int TMEM_GetFirstCurrencyCode(TMEM* tmem, char* out, int size);
