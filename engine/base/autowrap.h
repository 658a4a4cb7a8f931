// Late-bound calls with the engine's own error boxes.
#pragma once

#include "platform/com/com_types.h"

// Calls a member of an object by name: flags are DISPATCH_METHOD, DISPATCH_PROPERTYGET or
// DISPATCH_PROPERTYPUT (the one argument then named DISPID_PROPERTYPUT); the count
// arguments are copied as given into the call's argument array, which the object reads last
// argument first (so the caller lists them in reverse). result may be null.
// A null object shows "xw.dll msg : NULL IDispatch passed to AutoWrap()" and returns
// E_POINTER (the process goes on). An unknown name shows the GetIDsOfNames box, a failed
// call the Invoke box (and for DISP_E_EXCEPTION the run-time error box with the
// exception's text); the HRESULT is returned. Boxes carry MB_SETFOREGROUND.
HRESULT AutoWrap(int flags, VARIANT* result, IDispatch* object, const char* name, int count, ...);
// The same with the arguments in an array (count of them, in the order AutoWrap takes them).
HRESULT AutoWrapArray(int flags, VARIANT* result, IDispatch* object, const char* name, int count,
                      const VARIANT* arguments);
