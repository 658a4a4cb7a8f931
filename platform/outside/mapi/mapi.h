// Simple MAPI as the engine calls it: the records of one message and the MAPISendMail entry
// of the mail library ("MAPI32.DLL", loaded at run time). The records keep the field order
// of the interface; their pointers are native, as they never leave the process.
#pragma once

#include <cstdint>

using MAPI_ULONG = uint32_t;
using LHANDLE = uintptr_t;

#pragma pack(push, 1)
struct MapiRecipDesc {
    MAPI_ULONG ulReserved;
    MAPI_ULONG ulRecipClass; // MAPI_ORIG, MAPI_TO, MAPI_CC, MAPI_BCC
    char* lpszName;
    char* lpszAddress; // "SMTP:" may prefix it
    MAPI_ULONG ulEIDSize;
    void* lpEntryID;
};

struct MapiFileDesc {
    MAPI_ULONG ulReserved;
    MAPI_ULONG flFlags;
    MAPI_ULONG nPosition; // 0xFFFFFFFF: no place in the text
    char* lpszPathName;   // the file to attach (engine path)
    char* lpszFileName;   // the name the recipient sees; null: the path's own name
    void* lpFileType;
};

struct MapiMessage {
    MAPI_ULONG ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    MAPI_ULONG flFlags;
    MapiRecipDesc* lpOriginator;
    MAPI_ULONG nRecipCount;
    MapiRecipDesc* lpRecips;
    MAPI_ULONG nFileCount;
    MapiFileDesc* lpFiles;
};
#pragma pack(pop)

constexpr MAPI_ULONG MAPI_ORIG = 0;
constexpr MAPI_ULONG MAPI_TO = 1;
constexpr MAPI_ULONG MAPI_CC = 2;
constexpr MAPI_ULONG MAPI_BCC = 3;

constexpr MAPI_ULONG MAPI_LOGON_UI = 0x1;
constexpr MAPI_ULONG MAPI_DIALOG = 0x8;

constexpr MAPI_ULONG SUCCESS_SUCCESS = 0;
constexpr MAPI_ULONG MAPI_E_USER_ABORT = 1;
constexpr MAPI_ULONG MAPI_E_FAILURE = 2;
constexpr MAPI_ULONG MAPI_E_LOGIN_FAILURE = 3;
constexpr MAPI_ULONG MAPI_E_INSUFFICIENT_MEMORY = 5;
constexpr MAPI_ULONG MAPI_E_TOO_MANY_FILES = 9;
constexpr MAPI_ULONG MAPI_E_TOO_MANY_RECIPIENTS = 10;
constexpr MAPI_ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr MAPI_ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;
constexpr MAPI_ULONG MAPI_E_BAD_RECIPTYPE = 15;
constexpr MAPI_ULONG MAPI_E_TEXT_TOO_LARGE = 18;
constexpr MAPI_ULONG MAPI_E_AMBIGUOUS_RECIPIENT = 21;
constexpr MAPI_ULONG MAPI_E_INVALID_RECIPS = 25;

using MAPISendMailFn = MAPI_ULONG (*)(LHANDLE session, uintptr_t uiParam, MapiMessage* message,
                                      MAPI_ULONG flags, MAPI_ULONG reserved);
