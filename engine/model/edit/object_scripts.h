// The scene's operations: object scripts and wizards (engine/model/edit/object_scripts.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LSCHAR;
struct SCENE;

namespace orvex {

// Puts a scripted object back on its script reference and rebuilds it in place on its
// script block; 1 when both succeed.
int ReapplyObjectScript(SCENE* scene, int rank);
// The object's script, else its block's catalogue script; 0 for a system object.
int GetObjectScript(const SCENE* scene, long rank, LSCHAR* out);
// 1 when the script equals the stored one, or when it was stored and the object rebuilt
// from it; 0 otherwise.
int SetObjectScript(SCENE* scene, long rank, const char* script);
// Points the object at the block that carries its script: 1, or 0 when no block with the
// script can be found or added, or the rebuild fails (the object then stays as it was).
int RebuildObjectFromScript(SCENE* scene, int rank, int inPlace);
// The reference and element flags the script replaced (slot 9, else the object's own);
// reference holds at least 33 bytes (a longer stored reference is cut). 0 for a system
// object or a rank out of range.
int GetObjectScriptRef(const SCENE* scene, int rank, char* reference, int16_t* flags);
// The block rank of the element the script reference finds; -1 when none.
int GetObjectScriptBlockRank(const SCENE* scene, int rank);
// The text of a directive in the script block (or the object's own block); 0 when absent.
int GetObjectScriptDirectiveText(const SCENE* scene, int rank, int directive, char* buffer,
                                 int max);
// Runs the object's wizard, program or library; what the wizard runner returns.
int RunObjectWizard(SCENE* scene, long rank, HWND window, int flag);
// The wizard runner of the engine sessions (engine/model/scene/object_wizard_launcher.h).
int RunObjectWizardCall(SCENE* scene, long rank, HWND window, int testOnly);

} // namespace orvex
