// Outside libraries and plug-in calls: loading a library (a COM server among them registers
// itself as it loads, as the engine's plug-ins always did), creating a plug-in object by the
// ProgID "<library title>.<class>" and calling a named method of it, or a named export of a
// plain library.
//
// The plug-in argument is one 32-bit value: a handle that the engine registered for the
// call's parameter block (never an address). It is handed to the method as a VT_I4 value and
// to an export as its only argument; nothing here reads through it.
#pragma once

#include "platform/com/com_types.h"

#include <cstdint>

// The loader's library handle type, as the engine's callers name it.
using PLUGIN_ARG = uint32_t;

// Loads a library (engine path of a file, or a bare name in the platform's library folders);
// on success calls its "DllRegisterServer" when it exports one (the result is not checked).
// On failure shows "Impossible de charger la DLL   %s" (caption "Attention") unless silent.
// The caller frees the library.
HINSTANCE LIBRARY_LoadEx(const char* path, int silent);
HINSTANCE LIBRARY_Load(const char* path);
HINSTANCE LIBRARY_LoadSilently(const char* path);
// Whether the library exports "DllRegisterServer".
int DLL_IsActiveXServer(HINSTANCE library);

// The ProgID of a plug-in class: the library's file title (no folder, no extension, at most
// 79 characters), ".", the class name. Empty for null arguments.
int DLL_MakeProgID(const char* dllPath, const char* className, char* out, int size);

// Creates the object of "<title>.<class>" in process (or out of process) asking for
// IDispatch; null after the box "xw.dll msg : CLSIDFromProgID() failed" (caption the ProgID)
// or "xw.dll msg : ActiveX not registered properly".
IDispatch* DLL_CreateObject(const char* dllPath, const char* className);
IDispatch* DLL_CreateLocalObject(const char* dllPath, const char* className);
// Whether the object knows the name (at most 127 characters).
int DLL_ObjectHasMethod(IDispatch* object, const char* name);
// Calls the method with the argument as VT_I4 when the object has it: its 32-bit result and
// called = 1; otherwise 0 and called = 0. The object is not released.
int DLL_CallObjectMethod(IDispatch* object, const char* name, PLUGIN_ARG arg, int* called);
// Calls the export "name" (one 32-bit argument, an int result) when the library has it.
int DLL_CallExport(HINSTANCE library, const char* name, PLUGIN_ARG arg, int* called);
// Loads the library, calls the plug-in class's method (COM server) or the export, frees the
// library. A library that cannot be loaded gives 0 and called 0 (silently when no file is at
// dllPath itself).
int DLL_CallFunction(const char* dllPath, const char* className, const char* functionName,
                     PLUGIN_ARG arg, int* called);
