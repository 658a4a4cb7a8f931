// The mail library's stand-in: MAPISendMail writes each message as an RFC 5322 file (.eml,
// attachments as base64 MIME parts) into the outbox folder, from where any mail program can
// send it. Settings in WIN.INI [MAIL]:
//   Outbox   the folder (engine path); default "<settings folder>/outbox"
//   From     the sender's address; default "orvex@localhost"
//   Dialog   "cancel": a message that asks for the mail dialog is given up by the user
//            (MAPI_E_USER_ABORT), as a headless stand-in of the dialog's answer
#include "platform/outside/mapi/mapi.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

// Shared by all calls in the process and atomic, so that two messages written in the same second
// still get different serials.
std::atomic<unsigned> g_counter{0};

// The value passes through a stack buffer, so at most 1023 characters of a setting arrive; `def`
// stands in for a missing key.
std::string Profile(const char* key, const char* def) {
    char buf[1024] = "";
    GetProfileStringA("MAIL", key, def, buf, sizeof buf);
    return buf;
}

// The loop variable is unsigned on purpose: as a signed char, a byte such as 0xE9 would be
// negative and pass the test. Control characters, CR and LF included, count as ASCII.
bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool HasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

// Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' for each missing
// byte: "M" is 0x4D0000, digits 19 and 16, so "TQ==". A lineLength of 0 means no line breaks;
// otherwise the last line is ended too, and empty data gives an empty string.
std::string Base64(const std::string& data, size_t lineLength) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(data[i])) << 16;
        if (i + 1 < data.size()) v |= uint32_t(uint8_t(data[i + 1])) << 8;
        if (i + 2 < data.size()) v |= uint8_t(data[i + 2]);
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < data.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < data.size() ? k[v & 63] : '=';
        column += 4;
        if (lineLength && column >= lineLength) {
            out += "\r\n";
            column = 0;
        }
    }
    // After a full line column is back at 0, so no second line end is added.
    if (lineLength && column) out += "\r\n";
    return out;
}

// A header text: as it is when plain ASCII, else an encoded word of the code page.
std::string HeaderText(const std::string& s) {
    if (IsAscii(s)) return s;
    // Length 0 keeps CRLF out of the encoded word, which has to stay in one piece within the
    // header.
    return "=?windows-1252?B?" + Base64(s, 0) + "?=";
}

// Gives the address alone or a display name with the address in angle brackets. On refusal *ok is
// false and the result empty; null strings are treated as empty ones.
std::string Mailbox(const MapiRecipDesc& r, bool* ok) {
    std::string name = r.lpszName ? r.lpszName : "";
    std::string address = r.lpszAddress ? r.lpszAddress : "";
    if (address.size() >= 5 && strncasecmp(address.c_str(), "SMTP:", 5) == 0)
        address = address.substr(5);
    // Runs after the prefix is cut, so a bare "SMTP:" also falls back to a name that holds an '@'.
    if (address.empty() && name.find('@') != std::string::npos) address = name;
    // A line break would let a recipient add headers of its own.
    if (address.empty() || HasLineBreak(name) || HasLineBreak(address) ||
        address.find_first_of("<>\", ") != std::string::npos) {
        *ok = false;
        return {};
    }
    *ok = true;
    if (name.empty() || name == address) return address;
    std::string quoted;
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    // An encoded word is not recognised inside quotes, so a name beyond ASCII goes out unquoted,
    // built from the raw name and not from the escaped copy.
    return IsAscii(name) ? "\"" + quoted + "\" <" + address + ">"
                         : HeaderText(name) + " <" + address + ">";
}

std::string DateHeader() {
    int64_t now = platform::UnixTimeNow();
    struct tm t {};
    platform::LocalTimeOf(now, &t);
    // Mail dates need English names whatever the locale, hence fixed tables.
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Offset from UTC in minutes. The sign is printed apart and the size split into hours and
    // minutes: -12600 seconds is -210 minutes, printed as "-0330".
    long off = t.tm_gmtoff / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[t.tm_wday % 7], t.tm_mday, months[t.tm_mon % 12], t.tm_year + 1900,
                  t.tm_hour, t.tm_min, t.tm_sec, off < 0 ? '-' : '+', (off < 0 ? -off : off) / 60,
                  (off < 0 ? -off : off) % 60);
    return buf;
}

// The text with CRLF line ends.
std::string Crlf(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            // Skips the LF of a CRLF pair, which would otherwise give a second line end; a lone CR
            // or a lone LF becomes one CRLF.
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Tests against the 998-character line limit of mail. The CR is counted as well, so a terminated
// line passes with up to 997 characters of text.
bool LongLines(const std::string& crlf) {
    size_t column = 0;
    for (char c : crlf) {
        column = c == '\n' ? 0 : column + 1;
        if (column > 998) return true;
    }
    return false;
}

std::string FileNameParameter(const std::string& name) {
    if (IsAscii(name)) {
        std::string q;
        for (char c : name) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return "filename=\"" + q + "\"";
    }
    // The extended parameter form names its charset and escapes bytes as hex: 0xE9 becomes %E9 and
    // a space %20.
    std::string out = "filename*=windows-1252''";
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string OutboxFolder() {
    std::string set = Profile("Outbox", "");
    // Only the configured folder is an engine path that needs translating; the default is used as
    // it stands.
    return set.empty() ? platform::SettingsFolder() + "/outbox" : platform::HostPath(set);
}

} // namespace

// Checks and collects everything in memory first and writes the file last, so a bad recipient or
// attachment leaves no message behind. Zero recipients are accepted, and the address headers are
// then left out.
extern "C" __attribute__((visibility("default"))) MAPI_ULONG
MAPISendMail(LHANDLE, uintptr_t, MapiMessage* message, MAPI_ULONG flags, MAPI_ULONG) {
    if (!message) return MAPI_E_FAILURE;
    // Comes before the recipient and attachment checks, so giving up wins over their errors;
    // without MAPI_DIALOG the setting has no effect.
    if ((flags & MAPI_DIALOG) && strcasecmp(Profile("Dialog", "").c_str(), "cancel") == 0)
        return MAPI_E_USER_ABORT;
    if (message->nRecipCount && !message->lpRecips) return MAPI_E_INVALID_RECIPS;
    if (message->nFileCount && !message->lpFiles) return MAPI_E_ATTACHMENT_NOT_FOUND;

    std::string to, cc, bcc;
    for (MAPI_ULONG i = 0; i < message->nRecipCount; ++i) {
        const MapiRecipDesc& r = message->lpRecips[i];
        bool ok = false;
        std::string box = Mailbox(r, &ok);
        if (!ok) return MAPI_E_INVALID_RECIPS;
        std::string* list = r.ulRecipClass == MAPI_TO    ? &to
                            : r.ulRecipClass == MAPI_CC  ? &cc
                            : r.ulRecipClass == MAPI_BCC ? &bcc
                                                         : nullptr;
        // Any other class, MAPI_ORIG included, fails the whole message.
        if (!list) return MAPI_E_BAD_RECIPTYPE;
        // The line break followed by a space folds the header: the next address stays part of the
        // same field.
        if (!list->empty()) *list += ",\r\n ";
        *list += box;
    }

    struct Part {
        std::string name, data;
    };
    std::vector<Part> parts;
    for (MAPI_ULONG i = 0; i < message->nFileCount; ++i) {
        const MapiFileDesc& f = message->lpFiles[i];
        if (!f.lpszPathName || !*f.lpszPathName) return MAPI_E_ATTACHMENT_NOT_FOUND;
        std::string host = platform::HostPath(f.lpszPathName);
        struct stat st {};
        // A folder or device counts as not found; a regular file that cannot be read gives the
        // open failure below.
        if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        std::string data;
        if (!platform::ReadHostFile(host, data)) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        std::string name = f.lpszFileName && *f.lpszFileName ? f.lpszFileName : f.lpszPathName;
        // Cuts at either kind of separator, also in a name the caller gave, so "C:\docs\plan.txt"
        // is sent as "plan.txt".
        size_t sep = name.find_last_of("\\/");
        if (sep != std::string::npos) name = name.substr(sep + 1);
        for (char& c : name)
            if (c == '\r' || c == '\n') c = ' ';
        parts.push_back({name, std::move(data)});
    }

    std::string subject = message->lpszSubject ? message->lpszSubject : "";
    // HeaderText passes ASCII line breaks unchanged, so they are blanked here; one left in would
    // end the Subject field early.
    for (char& c : subject)
        if (c == '\r' || c == '\n') c = ' ';
    std::string body = Crlf(message->lpszNoteText ? message->lpszNoteText : "");
    std::string from = Profile("From", "orvex@localhost");
    if (HasLineBreak(from) || from.empty()) from = "orvex@localhost";

    unsigned serial = ++g_counter;
    char id[96];
    std::snprintf(id, sizeof id, "%lld.%d.%u@localhost",
                  static_cast<long long>(platform::UnixTimeNow()), int(::getpid()), serial);
    std::string eml;
    eml += "From: " + from + "\r\n";
    if (!to.empty()) eml += "To: " + to + "\r\n";
    if (!cc.empty()) eml += "Cc: " + cc + "\r\n";
    if (!bcc.empty()) eml += "Bcc: " + bcc + "\r\n";
    eml += "Subject: " + HeaderText(subject) + "\r\n";
    eml += "Date: " + DateHeader() + "\r\n";
    eml += "Message-ID: <" + std::string(id) + ">\r\n";
    eml += "MIME-Version: 1.0\r\n";
    // Text goes out as it is only if it is both ASCII and short-lined; long ASCII lines alone are
    // enough to choose base64.
    bool plain = IsAscii(body) && !LongLines(body);
    std::string textHeaders =
        std::string("Content-Type: text/plain; charset=") + (plain ? "us-ascii" : "windows-1252") +
        "\r\nContent-Transfer-Encoding: " + (plain ? "7bit" : "base64") + "\r\n";
    // The text must end with a line break, because a boundary is recognised only at the start of a
    // line. Base64 with a line length supplies its own.
    std::string textBody =
        plain ? body + (body.size() >= 2 && body.substr(body.size() - 2) == "\r\n" ? "" : "\r\n")
              : Base64(body, 76);
    if (parts.empty()) {
        eml += textHeaders + "\r\n" + textBody;
    } else {
        std::string boundary = "=_orvex_" + std::string(id);
        // Cut before the '@', which MIME does not allow in a boundary.
        boundary = boundary.substr(0, boundary.find('@'));
        eml += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
        eml += "This is a multi-part message in MIME format.\r\n";
        eml += "--" + boundary + "\r\n" + textHeaders + "\r\n" + textBody;
        for (const Part& p : parts) {
            eml += "--" + boundary + "\r\n";
            eml += "Content-Type: application/octet-stream\r\n";
            eml += "Content-Transfer-Encoding: base64\r\n";
            eml += "Content-Disposition: attachment; " + FileNameParameter(p.name) + "\r\n\r\n";
            eml += Base64(p.data, 76);
        }
        eml += "--" + boundary + "--\r\n";
    }

    std::string folder = OutboxFolder();
    std::error_code ec;
    // The error_code form does not throw; if the folder cannot be made, the open below fails and
    // reports it.
    std::filesystem::create_directories(folder, ec);
    struct tm t {};
    platform::LocalTimeOf(platform::UnixTimeNow(), &t);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "/%04d%02d%02d-%02d%02d%02d-%d-%u-%d.eml",
                      t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                      int(::getpid()), serial, attempt);
        std::string path = folder + name;
        // O_EXCL refuses an existing name, so an earlier message is not overwritten; the loop then
        // tries the next attempt number, and any other error ends the call.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return MAPI_E_FAILURE;
        }
        size_t done = 0;
        // write may take only part of the data or be interrupted, so it is repeated from `done`
        // until all is out or it fails.
        while (done < eml.size()) {
            ssize_t n = ::write(fd, eml.data() + done, eml.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        // Closed before the verdict, as a write error may surface only here; an incomplete file is
        // then removed so that no mail program picks it up.
        bool closed = ::close(fd) == 0;
        bool ok = done == eml.size() && closed;
        if (!ok) {
            ::unlink(path.c_str());
            return MAPI_E_FAILURE;
        }
        return SUCCESS_SUCCESS;
    }
    // Reached only when all 1000 names were taken.
    return MAPI_E_FAILURE;
}
