/*
 * Sends one mail by turning stored strings into the C records of Simple MAPI and calling
 * MAPISendMail from a library loaded for that single call. SYSTEM_SendMail fills a MAILREQUEST and
 * calls Send, which checks that MAPI is there, makes the call and hands over to Report. The
 * outcome travels in result_, which Report reads to choose its message, so it has to be stored
 * before Report runs. Failures that come before the call are shown by Send itself and stored as
 * MAPI_E_FAILURE.
 */
#include "engine/base/mail.h"

#include "engine/base/hooks.h"
#include "engine/base/msg.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"

namespace {

struct ResultText {
    MAPI_ULONG code;
    const char* text;
};

constexpr ResultText kResults[] = {
    {SUCCESS_SUCCESS, "SUCCESS_SUCCESS"},
    {MAPI_E_USER_ABORT, "MAPI_E_USER_ABORT"},
    {MAPI_E_FAILURE, "MAPI_E_FAILURE"},
    {MAPI_E_LOGIN_FAILURE, "MAPI_E_LOGIN_FAILURE"},
    {MAPI_E_INSUFFICIENT_MEMORY, "MAPI_E_INSUFFICIENT_MEMORY"},
    {MAPI_E_TOO_MANY_FILES, "MAPI_E_TOO_MANY_FILES"},
    {MAPI_E_TOO_MANY_RECIPIENTS, "MAPI_E_TOO_MANY_RECIPIENTS"},
    {MAPI_E_ATTACHMENT_NOT_FOUND, "MAPI_E_ATTACHMENT_NOT_FOUND"},
    {MAPI_E_ATTACHMENT_OPEN_FAILURE, "MAPI_E_ATTACHMENT_OPEN_FAILURE"},
    {MAPI_E_BAD_RECIPTYPE, "MAPI_E_BAD_RECIPTYPE"},
    {MAPI_E_TEXT_TOO_LARGE, "MAPI_E_TEXT_TOO_LARGE"},
    {MAPI_E_AMBIGUOUS_RECIPIENT, "MAPI_E_AMBIGUOUS_RECIPIENT"},
    {MAPI_E_INVALID_RECIPS, "MAPI_E_INVALID_RECIPS"},
};

// Needs both a non-zero MAPI entry in the MAIL section of win.ini and a library that loads. The
// handle is only a probe and is freed at once; Send loads the library again for the call.
bool MapiPresent() {
    if (GetProfileIntA("MAIL", "MAPI", 0) == 0) return false;
    HMODULE library = LoadLibraryA("mapi32.dll");
    if (!library) return false;
    FreeLibrary(library);
    return true;
}

} // namespace

// The result is a string literal and never null, so Report can append it to a std::string directly
// and nobody frees it.
const char* MAIL_ResultText(MAPI_ULONG code) {
    for (const ResultText& r : kResults)
        if (r.code == code) return r.text;
    return "Error unknown";
}

MAILREQUEST::MAILREQUEST() : flags_(MAPI_LOGON_UI | MAPI_DIALOG) {}

void MAILREQUEST::SetDialog(bool show) {
    flags_ = show ? (flags_ | MAPI_DIALOG) : (flags_ & ~MAPI_DIALOG);
}

void MAILREQUEST::AddRecipient(const char* name, const char* address, MAPI_ULONG recipientClass) {
    recipients_.push_back({name ? name : "", address ? address : "", recipientClass});
}

// A null and an empty fileName both store an empty string; only the named flag keeps them apart
// when Send builds its records.
void MAILREQUEST::AddAttachment(const char* path, const char* fileName) {
    attachments_.push_back({path ? path : "", fileName ? fileName : "", fileName != nullptr});
}

int MAILREQUEST::Send(const char* subject, const char* text) {
    if (!MapiPresent()) {
        orvex::ShowMessageBox("MAPI is not installed.", nullptr, orvex::kMbIconWarning);
        result_ = MAPI_E_FAILURE;
        return 0;
    }
    HMODULE library = LoadLibraryA("MAPI32.DLL");
    auto send = library ? reinterpret_cast<MAPISendMailFn>(GetProcAddress(library, "MAPISendMail"))
                        : nullptr;
    // The library may have loaded without exporting the function, so the handle still has to be
    // released on this path.
    if (!send) {
        if (library) FreeLibrary(library);
        orvex::ShowMessageBox("Invalid MAPI DLL", "MAPI32.DLL", orvex::kMbIconWarning);
        result_ = MAPI_E_FAILURE;
        return 0;
    }
    // The records point into this request's own copies for the time of the call.
    std::string subjectText = subject ? subject : "";
    std::string noteText = text ? text : "";
    std::vector<MapiRecipDesc> recips;
    // The records hold raw pointers into recipients_ and attachments_. Neither vector may change
    // until the call returns, since growth would move the strings.
    for (Recipient& r : recipients_)
        recips.push_back(
            MapiRecipDesc{0, r.recipientClass, r.name.data(), r.address.data(), 0, nullptr});
    std::vector<MapiFileDesc> files;
    for (Attachment& a : attachments_)
        files.push_back(MapiFileDesc{0, 0, 0xFFFFFFFFu, a.path.data(),
                                     a.named ? a.fileName.data() : nullptr, nullptr});
    MapiMessage message{};
    message.lpszSubject = subjectText.data();
    message.lpszNoteText = noteText.data();
    message.nRecipCount = MAPI_ULONG(recips.size());
    message.lpRecips = recips.empty() ? nullptr : recips.data();
    message.nFileCount = MAPI_ULONG(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    result_ = send(0, 0, &message, flags_, 0);
    // The function pointer is dead once the library is freed; Report needs only the stored code.
    FreeLibrary(library);
    Report();
    return result_ == SUCCESS_SUCCESS ? 1 : 0;
}

void MAILREQUEST::Report() const {
    if (result_ == SUCCESS_SUCCESS) return;
    if (result_ == MAPI_E_USER_ABORT) {
        MSG_InternalError(0, "MAPISendMail", ERR_USERBREAK, nullptr);
        return;
    }
    std::string text = std::string("Result of function MAPISendMail : ") + MAIL_ResultText(result_);
    orvex::ShowMessageBox(text.c_str(), "Mapi", orvex::kMbIconWarning);
}

int SYSTEM_SendMail(const char* toName, const char* toAddress, const char* copyAddress,
                    const char* subject, const char* text, const char** paths,
                    const char** fileNames, int count, int showDialog) {
    MAILREQUEST request;
    request.SetDialog(showDialog != 0);
    // An empty or null name is replaced by the address. With both pointers null no main recipient
    // is added, but two empty strings still add one.
    if (toName || toAddress) {
        std::string address = toAddress ? toAddress : "";
        std::string name = toName && *toName ? toName : address;
        request.AddRecipient(name.c_str(), address.c_str(), MAPI_TO);
    }
    if (copyAddress && *copyAddress) request.AddRecipient(copyAddress, copyAddress, MAPI_CC);
    // A null paths array means no attachments, whatever count says.
    for (int i = 0; i < count && paths; ++i)
        request.AddAttachment(paths[i], fileNames ? fileNames[i] : nullptr);
    return request.Send(subject, text);
}
