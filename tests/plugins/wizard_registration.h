// What the engine registered when it loaded the sample wizard, taken away again so that the
// next test finds the registry as it was.
#pragma once

#include "plugins/wizard/wizard_face.h"
#include "platform/com/classes.h"
#include "platform/com/typeinfo.h"

namespace pendixtest {

inline void ForgetWizardRegistration() {
    platform::com::UnregisterClassEntry(pendix::kWizardClsid);
    platform::com::UnregisterTypeLibEntry(pendix::kWizardLibId);
}

} // namespace pendixtest
