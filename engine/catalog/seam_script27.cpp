// Least version of the expansion of a block's script: the script is read and checked, and
// the block is left as it is. The expansion module replaces this file.
#include "engine/catalog/seam_script27.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_calls.h"

int CATALOG::ExpandBlockScript(int block, int setName, int setDescription) {
    (void)setName;
    (void)setDescription;
    if (block < 0 || block >= UseList(9)->count) return 0;
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    LSBLOCKCALL calls;
    calls.Create();
    int ok = GetItemText(&script, 9, block, 24, IsOnDemand() ? fileHandle : 0);
    if (ok) ok = calls.Set(this, 1, &script);
    if (ok) ok = CheckBlockCalls(&calls, block);
    calls.Destroy();
    script.Destroy();
    return ok;
}
