// Catalogue wizards: small forms described inside a catalogue (definitions, list 49; controls,
// list 53 clustered by definition), the windows of their controls, the name-value formats of
// their attribute texts, the run-time working copies of control texts and the engine-wide
// list of wizards read at start from "orvan.cat".
#pragma once

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"

#include <cstdint>
#include <string>
#include <vector>

// Text fields of definitions and controls.
constexpr int kWizardText = 134;
constexpr int kWizardValues = 135;
constexpr int kWizardAttributes = 136;
constexpr int kWizardStyle = 137;
constexpr int kWizardVariables = 138;

// Control record (list 53, 256 bytes).
constexpr int kControlCodeOffset = 0;     // char[32]
constexpr int kControlTypeOffset = 40;    // int16
constexpr int kControlLeftOffset = 76;    // int16
constexpr int kControlTopOffset = 78;     // int16
constexpr int kControlWidthOffset = 80;   // int16
constexpr int kControlHeightOffset = 82;  // int16
constexpr int kControlCloneOffset = 84;   // int16
constexpr int kControlRuntimeOffset = 86; // 20 bytes, always zero in the record and its files
constexpr int kControlRuntimeSize = 20;
// Control identifiers start here (+ index of the control in its definition).
constexpr int kWizardControlIdBase = 0x8000;

// The window class and the style added to WS_CHILD | WS_VISIBLE for a control type; null for
// a type that makes no window.
const char* CATALOG_WizardControlClass(int type, uint32_t* style);

// Clears the run-time bytes of every control of a catalogue (after reading, before writing).
void CATALOG_ClearControlRuntimeBytes(CATALOG* catalogue);
// Forgets every run-time text copy kept for a catalogue (when it is destroyed).
void CATALOG_ForgetControlTexts(const CATALOG* catalogue);
// Whether run-time copies of a control's texts are loaded.
int CATALOG_ControlTextsLoaded(const CATALOG* catalogue, int definition, int control);

// Finding and changing an attribute inside a text, as the catalogue operations do on stored
// texts. Get: 1 with the value in *value; 0 when absent. Set: 1 with the new text in *text;
// 0 when the line is not found or the value or name could not be written safely.
int WIZARD_FindAttribute(const std::string& text, int field, int line, const char* name,
                         std::string* value);
int WIZARD_SetAttribute(std::string* text, int field, int line, const char* name,
                        const char* value);

// Whether a definition may name this library and class: the engine INI's section "Wizards",
// key "Allowed", lists "library.Class" entries separated by ';' or ','; the library is matched
// by its file title without regard to case. A library named with a folder, a class with a '.',
// or an INI without the key allow nothing.
int WIZARD_IsLibraryAllowed(const char* dll, const char* className);
// The same for the library and class of a definition (list 49); 0 out of range.
int CATALOG_IsWizardLibraryAllowed(const CATALOG* catalogue, int definition);
// The library and class against the "Allowed" list of any section of the engine INI file, by
// the same rules.
int WIZARD_IsInAllowList(const char* section, const char* dll, const char* className);

// What an outside directive of catalogue data may run. Catalogue files come from outside, so
// "@exe", "@dll" and "@wizard" run nothing the engine INI does not name, and nothing through a
// shell. The engine INI's section "Wizards":
//   Allowed=library.Class;...  libraries (as above); "@dll" and "@wizard" libraries are called
//                              through the class "Wizard", so "name.Wizard" must be listed;
//   Programs=name;...          base names of the programs "@exe" may start (a trailing ".exe"
//                              is ignored on both sides);
//   ProgramDir=folder          where those programs are (engine path form; the engine's own
//                              folder when absent). Libraries are always the engine folder's.
// A name with a folder, a drive or "..", a name not listed and a missing file are refused.
struct WIZARDTARGET {
    std::string path;                   // absolute host path of the program or library
    std::vector<std::string> arguments; // "@exe": the blank-separated words after the program
    uint32_t error = 0;                 // system error code, 0 on success
    std::string message;                // what went wrong, for the user
};
// Resolves the text of a directive of kind kTokExe, kTokDll or kTokWizard (after its markers
// are filled). 1 with out->path set, or 0 with out->error and out->message.
int WIZARD_ResolveDirective(int kind, const char* text, WIZARDTARGET* out);
// The absolute host path of the library of a plain file name in the engine's folder ("name.dll"
// is found as "libname.so", "name.so" or the name itself, without regard to case), checked to
// stay in that folder; empty when there is none. Every outside library is looked for so.
std::string WIZARD_LibraryInEngineFolder(const char* name);

// The engine-wide wizard list: 68-byte entries {name char[64], number int32}.
#pragma pack(push, 1)
struct WIZARDENTRY {
    char name[64];
    int32_t number;
};
#pragma pack(pop)
static_assert(sizeof(WIZARDENTRY) == 68);

// Start and end of the list (engine start-up and exit). Startup reads the catalogue folder
// from "space.ini" beside the engine; any failure leaves the list empty.
void WIZARDS_Startup();
void WIZARDS_Shutdown();
// Fills the list from a catalogue folder (engine path form, ending with a separator or not).
int WIZARDS_ReadFromFolder(const char* folder);
const LIST* WIZARDS_UseList();
int WIZARDS_FindNumber(int number); // index of the entry with that number, -1 when none
int WIZARDS_GetNumber(int index);   // -1 out of range
