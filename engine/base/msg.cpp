/*
 * Turns string ids into message boxes and returns the answer chosen. The MSG_Box family loads a
 * text and puts at most one argument into it, while both MSG_Dlg forms go through DlgWith, which
 * formats a variable argument list. Both paths end in Show, which restores focus and cursor. Error
 * and result codes first pass through a table to a string id, and a code without an entry shows no
 * box. MSG_LastSystemError stands apart: its texts are built in and it calls ShowMessageBox
 * directly.
 */
#include "engine/base/msg.h"

#include "engine/base/dico.h"
#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/last_error.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Both limits count characters without the terminator; LoadText adds the byte for it.
constexpr int kTextMax = 511;
constexpr int kCaptionMax = 199;

struct ErrorText {
    int code;
    int id;
};

const ErrorText kErrors[] = {
    {2001, 209}, {2002, 210}, {2003, 202}, {2004, 211}, {2005, 203}, {2006, 204}, {2007, 205},
    {2008, 206}, {2009, 207}, {2010, 218}, {2011, 240}, {2012, 389}, {2013, 399},
};

// Most short results share the text of an engine code: -5 that of 2003, -4 that of 2004, -3 and -2
// that of 2011. Only -1 has its own.
const ErrorText kResults[] = {{-5, 202}, {-4, 211}, {-3, 240}, {-2, 240}, {-1, 381}};

// The translated string of a module, else of the engine; empty when neither has it.
std::string LoadText(HINSTANCE module, UINT id, int maxLength) {
    std::string out(size_t(maxLength) + 1, '\0');
    int n = 0;
    // Module 0 is the engine itself, so the look-up below already covers it.
    if (module != 0) n = ILS(module, id, out.data(), maxLength + 1);
    if (n <= 0) n = ILS(0, id, out.data(), maxLength + 1);
    // Cuts the string to the count returned; otherwise the NULs it was filled with would count as
    // part of the text.
    out.resize(n > 0 ? size_t(n) : 0);
    return out;
}

// The text with its one "%s" replaced by the argument ("%%" gives "%"); any other directive
// stays as written, so that a translated text can never take more arguments than it is given.
std::string FormatOne(const std::string& text, const char* argument) {
    std::string out;
    bool used = false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only the first "%s" is replaced: "%s / %s" with "A" gives "A / %s".
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && !used) {
            out += argument ? argument : "";
            used = true;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The conversions of a format in order ("%-5ld" gives "ld"), to tell whether a translation
// asks for the same arguments as the text it translates.
std::string Conversions(const char* format) {
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // "%%" takes no argument, so it leaves no trace in the result.
        if (*p == '%') continue;
        // *p is tested first because strchr also finds the terminator of its list: a NUL would
        // pass as a flag and the scan would leave the string.
        while (*p && std::strchr("-0# 123456789.", *p))
            ++p;
        // Length prefixes are kept because they change the argument that is read: "%ld" gives
        // "ld;" and "%d" gives "d;", which do not match.
        while (*p == 'l' || *p == 'h')
            out += *p++;
        // A format ending inside a directive stops here, before the loop's own step would move
        // past the NUL.
        if (!*p) break;
        out += *p;
        out += ';';
    }
    return out;
}

// The box leaves the focus and the cursor as they were before it (the item checks put the
// focus back on the item that was wrong).
int Show(const std::string& text, const std::string& caption, UINT style, HWND owner = 0) {
    // Read before the box opens, since the box takes the focus itself.
    HWND focus = GetFocus();
    HCURSOR cursor = GetCursor();
    int answer = orvex::ShowMessageBoxOwned(owner, text.c_str(), caption.c_str(), style);
    SetCursor(cursor);
    // Skipped when the window was destroyed while the box was up, or has the focus again already.
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
    return answer;
}

// Fixed French texts that do not pass through the translation. Null for an unlisted error tells
// MSG_LastSystemError to show the number instead.
const char* SystemText(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return "L'opération a réussi.";
    case ERROR_FILE_NOT_FOUND:
        return "Le fichier spécifié est introuvable.";
    case ERROR_PATH_NOT_FOUND:
        return "Le chemin d'accès spécifié est introuvable.";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "Le système ne peut pas ouvrir le fichier.";
    case ERROR_ACCESS_DENIED:
        return "Accès refusé.";
    case ERROR_INVALID_HANDLE:
        return "Descripteur non valide.";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "Espace de stockage insuffisant pour traiter cette commande.";
    case ERROR_SHARING_VIOLATION:
        return "Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un "
               "autre processus.";
    case ERROR_INVALID_PARAMETER:
        return "Paramètre incorrect.";
    case ERROR_DISK_FULL:
        return "Espace insuffisant sur le disque.";
    case ERROR_FILENAME_EXCED_RANGE:
        return "Le nom de fichier ou l'extension est trop long.";
    default:
        return nullptr;
    }
}

int DlgWith(HWND owner, UINT style, const std::string& caption, HINSTANCE module, UINT textId,
            va_list args) {
    std::string text = LoadText(module, textId, kTextMax);
    // A translation that asks for other arguments than the stored text is not used for the
    // formatting (it would read arguments the caller never gave).
    char stored[kTextMax + 1] = "";
    // Falls back from the module to the engine as LoadText does, so that both texts come from the
    // same look-up order.
    if (ILSWT(module, textId, stored, sizeof stored) <= 0) ILSWT(0, textId, stored, sizeof stored);
    // Order matters as well as type: a translation with "%s %d" against a stored "%d %s" compares
    // "s;d;" with "d;s;", and the stored text is used.
    if (Conversions(text.c_str()) != Conversions(stored)) text = stored;
    char out[kWsprintfMax];
    wvsprintfA(out, text.c_str(), args);
    // Limits the text shown to 799 characters.
    out[799] = 0;
    return Show(out, caption, style, owner);
}

} // namespace

// 0 doubles as "no message": MSG_InternalError then shows nothing.
int MSG_ErrorStringId(int code) {
    for (const ErrorText& e : kErrors)
        if (e.code == code) return e.id;
    return 0;
}

int MSG_ResultStringId(int code) {
    for (const ErrorText& e : kResults)
        if (e.code == code) return e.id;
    return 0;
}

int MSG_Box(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
            const char* argument, UINT style) {
    std::string text = LoadText(module, textId, kTextMax);
    // Without an argument the text is shown as loaded, so "%%" stays doubled. With one, FormatOne
    // reduces it to "%", and the longer result is cut back to 511 characters.
    if (argument) text = FormatOne(text, argument).substr(0, kTextMax);
    std::string caption;
    // A caption text wins over a caption id; with neither, the caption is empty unless the caller
    // filled in a default id.
    if (captionText)
        caption = captionText;
    else if (captionId != 0)
        caption = LoadText(module, captionId, kCaptionMax);
    return Show(text, caption, style);
}

int MSG_Information(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                    const char* argument) {
    // The default caption applies only when the caller gave neither an id nor a text.
    if (captionId == 0 && !captionText) captionId = 382;
    return MSG_Box(module, captionId, captionText, textId, argument, orvex::kMbIconInformation);
}

int MSG_Warning(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                const char* argument) {
    if (captionId == 0 && !captionText) captionId = 215;
    return MSG_Box(module, captionId, captionText, textId, argument, orvex::kMbIconWarning);
}

// The question boxes have no default caption, unlike MSG_Information and MSG_Warning.
int MSG_OkCancel(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                 const char* argument) {
    return MSG_Box(module, captionId, captionText, textId, argument,
                   orvex::kMbIconQuestion | orvex::kMbOkCancel);
}

int MSG_YesNo(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
              const char* argument) {
    return MSG_Box(module, captionId, captionText, textId, argument,
                   orvex::kMbIconQuestion | orvex::kMbYesNo);
}

int MSG_YesNoCancel(HINSTANCE module, UINT captionId, const char* captionText, UINT textId,
                    const char* argument) {
    return MSG_Box(module, captionId, captionText, textId, argument,
                   orvex::kMbIconQuestion | orvex::kMbYesNoCancel);
}

void MSG_InternalError(HINSTANCE module, const char* captionText, UINT code, const char* argument) {
    int id = MSG_ErrorStringId(int(code));
    // Caption id 0 lets MSG_Warning use its default caption when captionText is null.
    if (id) MSG_Warning(module, 0, captionText, UINT(id), argument);
}

void MSG_ResultWarning(HINSTANCE module, const char* captionText, int code) {
    int id = MSG_ResultStringId(code);
    if (id) MSG_Warning(module, 0, captionText, UINT(id), nullptr);
}

void MSG_LastSystemError() {
    // Read first, before another call can replace the thread's last error.
    DWORD error = GetLastError();
    char text[1024];
    const char* known = SystemText(error);
    if (known)
        std::snprintf(text, sizeof text, "%s", known);
    else
        std::snprintf(text, sizeof text, "Erreur système %u.", unsigned(error));
    orvex::ShowMessageBox(text, nullptr, orvex::kMbSystemModal | orvex::kMbIconInformation);
}

int MSG_Dlg(HWND owner, UINT style, const char* caption, HINSTANCE module, UINT textId, ...) {
    va_list args;
    va_start(args, textId);
    // A null caption becomes "", as a std::string cannot be built from null.
    int answer = DlgWith(owner, style, caption ? caption : "", module, textId, args);
    va_end(args);
    return answer;
}

int MSG_Dlg(HWND owner, UINT style, HINSTANCE module, UINT captionId, UINT textId, ...) {
    // The caption is loaded as it is, up to 127 characters; the variable arguments serve the text
    // only.
    std::string caption = LoadText(module, captionId, 127);
    va_list args;
    va_start(args, textId);
    int answer = DlgWith(owner, style, caption, module, textId, args);
    va_end(args);
    return answer;
}
