// The wizard's dual interface as an early-bound client sees it: IDispatch's operations, then
// ObjectWizard with the engine's call block handle by value and a Boolean result.
#pragma once

#include "platform/com/com_types.h"

namespace pendix {

// The server's identity: its type library, its class (ProgID "pendix.Wizard"), the class's dual
// interface and ObjectWizard's dispatch id.
inline const GUID kWizardLibId = {
    0xB5177465, 0x6615, 0x45B5, {0x98, 0x50, 0x03, 0x25, 0xB2, 0xE9, 0x2F, 0x0C}};
inline const CLSID kWizardClsid = {
    0x33FBBE28, 0x9EC6, 0x4686, {0xAE, 0x28, 0x10, 0xA0, 0x67, 0x10, 0x74, 0xBA}};
inline const IID kWizardIid = {
    0x48712792, 0x61CC, 0x4EB8, {0x8E, 0x1E, 0x3B, 0xBC, 0xB5, 0x0B, 0xF4, 0x2C}};
inline constexpr DISPID kObjectWizardId = DISPID(0x60030000);

struct WizardFace : IDispatch {
    virtual HRESULT ObjectWizard(LONG lCallParamsBlock, VARIANT_BOOL* result) = 0;
};

} // namespace pendix
