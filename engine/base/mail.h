// Mail through Simple MAPI: one message with one recipient, an optional copy recipient and
// any number of attached files, handed to MAPISendMail of the mail library, which is loaded
// for each message and freed afterwards.
#pragma once

#include "platform/outside/mapi/mapi.h"

#include <string>
#include <vector>

// One mail request, built for one call. Texts are copied, so the caller's strings need only
// live for the call that gives them.
class MAILREQUEST {
  public:
    MAILREQUEST(); // flags MAPI_LOGON_UI | MAPI_DIALOG, result 0, no recipient or file
    void SetDialog(bool show);
    uint32_t Flags() const { return flags_; }
    void AddRecipient(const char* name, const char* address, MAPI_ULONG recipientClass);
    void AddAttachment(const char* path, const char* fileName);
    void ClearRecipients() { recipients_.clear(); }
    void ClearAttachments() { attachments_.clear(); }
    int RecipientCount() const { return int(recipients_.size()); }
    int AttachmentCount() const { return int(attachments_.size()); }
    // Sends the message (the boxes of a missing or invalid mail library come from here) and
    // reports the result; 1 for success, else 0.
    int Send(const char* subject, const char* text);
    // The box for the last result (nothing for success).
    void Report() const;
    MAPI_ULONG Result() const { return result_; }

  private:
    struct Recipient {
        std::string name, address;
        MAPI_ULONG recipientClass;
    };
    struct Attachment {
        std::string path, fileName;
        bool named; // a null file name lets the mail library use the path's own name
    };
    uint32_t flags_;
    std::vector<Recipient> recipients_;
    std::vector<Attachment> attachments_;
    MAPI_ULONG result_ = 0;
};

// The text of a Simple MAPI result code ("SUCCESS_SUCCESS" ...; "Error unknown").
const char* MAIL_ResultText(MAPI_ULONG code);

// Sends one message; 1 when MAPISendMail succeeded, else 0.
int SYSTEM_SendMail(const char* toName, const char* toAddress, const char* copyAddress,
                    const char* subject, const char* text, const char** paths,
                    const char** fileNames, int count, int showDialog);
