// The application family of the flat interface: sessions, languages, the call parameters of
// a session started on a host's block, the debug log, and a few file and mail services.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

ORVEX_EXPORT int32_t A10001(const char* iniName);
ORVEX_EXPORT int A10003(int32_t session);
ORVEX_EXPORT int A10004(int minutes);
ORVEX_EXPORT int A10005(const char* rootFolder);
// A10006 (questions on or off) lives with the questions' switch (engine/base/questions.h).
ORVEX_EXPORT int A10007(int32_t session, const char* language);
ORVEX_EXPORT int A10008(int32_t session, char* language);
ORVEX_EXPORT int A10009(uint32_t window);
ORVEX_EXPORT int A10010(int32_t session, const char* text, char* out, int size);
ORVEX_EXPORT int32_t A10011(int32_t block);
ORVEX_EXPORT int32_t A10012(int32_t session);
ORVEX_EXPORT int A10013(int32_t session, char* out, int id);
ORVEX_EXPORT int A10014(int32_t session, const char* text, int id);
ORVEX_EXPORT int A10015(int on);
ORVEX_EXPORT void SDK_SetSceneCreated(int value);
ORVEX_EXPORT void SDK_SetEstimateWindow(uint32_t window);
ORVEX_EXPORT int F10000(const char* path, char* out, int size);
ORVEX_EXPORT int MAIL_Send(const char* toName, const char* toAddress, const char* copyAddress,
                           const char* subject, const char* body, const char* paths,
                           const char* names, int showDialog);
ORVEX_EXPORT int CF1000(const char* path, char* out);
ORVEX_EXPORT int CF1001(const char* path, char* out);
ORVEX_EXPORT int CF1002(const char* path, char* out);
ORVEX_EXPORT int SFL000(const char* path, char* out);
ORVEX_EXPORT int SFL001(const char* path, char* out);
ORVEX_EXPORT int APP_GenerateImage(int32_t session, const char* sceneFile, const char* imageFile,
                                   int width, int height, int viewMode, const char* catalogFile,
                                   const char* scriptFile, int handing, int articleWidth,
                                   int articleDepth, int articleHeight);

// The value SDK_SetSceneCreated stored (0 at load).
int SDK_SceneCreatedValue();
