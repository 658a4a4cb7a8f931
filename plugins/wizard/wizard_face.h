// The wizard's dual interface as an early-bound client sees it: IDispatch's operations, then
// ObjectWizard with the engine's call block handle by value and a Boolean result.
#pragma once

#include "platform/com/com_types.h"

namespace pendix {

struct WizardFace : IDispatch {
    virtual HRESULT ObjectWizard(LONG lCallParamsBlock, VARIANT_BOOL* result) = 0;
};

} // namespace pendix
