// One call of the wizard: the automation objects made, a session opened on the call block's
// scene, the dialog shown modally, the session ended and everything released.
#pragma once

#include <cstdint>

namespace dovrelia {
class OrvantisClient;
}

namespace pendix {

// Runs the wizard through that client. True when the dialog ran to its end (confirmed or
// cancelled); false when the objects could not be made, no session could be opened, or the
// process has no Qt application to show a dialog in (it never makes one of its own).
bool RunObjectWizard(dovrelia::OrvantisClient& client, int32_t callParamsBlock);

// The same through the automation library registered in the process.
bool RunObjectWizardInProcess(int32_t callParamsBlock);

} // namespace pendix
