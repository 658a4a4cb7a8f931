// Message boxes of the engine: texts and captions are resource strings of a module (else of
// the engine), translated, and the table of engine error codes 2001-2013 with their messages.
// Boxes are shown through orvex::ShowMessageBox (hooks.h).
#pragma once

#include "platform/kernel/types.h"

// Engine error codes (0 is success).
constexpr int ERR_FORMAT = 2001;
constexpr int ERR_DATA = 2002;
constexpr int ERR_MEMORY = 2003;
constexpr int ERR_DISKFULL = 2004;
constexpr int ERR_OPEN = 2005;
constexpr int ERR_ACCESS = 2006;
constexpr int ERR_READ = 2007;
constexpr int ERR_WRITE = 2008;
constexpr int ERR_CLOSE = 2009;
constexpr int ERR_VERSION = 2010;
constexpr int ERR_USERBREAK = 2011;
constexpr int ERR_SYSTEM = 2012;
constexpr int ERR_NEWERVERSION = 2013;

// The resource string of an error code (2001-2013) or a short negative result (-5 .. -1);
// 0 for any other value.
int MSG_ErrorStringId(int code);
int MSG_ResultStringId(int code);

int MSG_Box(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
            const char* argument, UINT style);
int MSG_Information(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                    const char* argument);
int MSG_Warning(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                const char* argument);
int MSG_OkCancel(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                 const char* argument);
int MSG_YesNo(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
              const char* argument);
int MSG_YesNoCancel(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                    const char* argument);
void MSG_InternalError(HINSTANCE module, const char* captionText, UINT code, const char* argument);
void MSG_ResultWarning(HINSTANCE module, const char* captionText, int code);
void MSG_LastSystemError();
// The text id loaded (translated) and formatted with the arguments (wvsprintf rules).
int MSG_Dlg(HWND owner, UINT style, const char* caption, HINSTANCE module, UINT textId, ...);
int MSG_Dlg(HWND owner, UINT style, HINSTANCE module, UINT captionId, UINT textId, ...);
