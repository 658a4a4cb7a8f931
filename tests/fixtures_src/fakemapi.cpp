// A mail library that answers what the test asks ($FAKEMAPI_RESULT, default 0) and writes
// what it received to $FAKEMAPI_LOG: flags, subject, text, one line per recipient and file.
#include "platform/outside/mapi/mapi.h"

#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) MAPI_ULONG
MAPISendMail(LHANDLE, uintptr_t, MapiMessage* m, MAPI_ULONG flags, MAPI_ULONG) {
    if (const char* log = std::getenv("FAKEMAPI_LOG")) {
        if (FILE* f = std::fopen(log, "w")) {
            std::fprintf(f, "flags=%u\nsubject=%s\ntext=%s\n", flags, m->lpszSubject,
                         m->lpszNoteText);
            for (MAPI_ULONG i = 0; i < m->nRecipCount; ++i)
                std::fprintf(f, "recip=%u|%s|%s\n", m->lpRecips[i].ulRecipClass,
                             m->lpRecips[i].lpszName, m->lpRecips[i].lpszAddress);
            for (MAPI_ULONG i = 0; i < m->nFileCount; ++i)
                std::fprintf(f, "file=%s|%s|%u\n", m->lpFiles[i].lpszPathName,
                             m->lpFiles[i].lpszFileName ? m->lpFiles[i].lpszFileName : "(null)",
                             m->lpFiles[i].nPosition);
            std::fclose(f);
        }
    }
    const char* result = std::getenv("FAKEMAPI_RESULT");
    return result ? MAPI_ULONG(std::atoi(result)) : 0;
}
