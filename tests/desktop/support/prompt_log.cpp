/*
 * Answers the program's prompts from queues filled by the test, and keeps a record of each request
 * that can be printed as one line of text. Constructing a log installs it as the program's
 * prompts, and destroying it hands them back to the newest log still alive. A prompt is recorded
 * first, then takes the front answer of its queue; with an empty queue it fails the test and
 * returns a cancelling answer. Messages allowed beforehand bypass both record and queue.
 */
#include "tests/desktop/support/prompt_log.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace dovreliatest {
namespace {

using dovrelia::Answer;
using dovrelia::Buttons;
using dovrelia::Icon;

const char* ButtonsName(Buttons b) {
    switch (b) {
    case Buttons::Ok:
        return "Ok";
    case Buttons::OkCancel:
        return "OkCancel";
    case Buttons::YesNo:
        return "YesNo";
    case Buttons::YesNoCancel:
        return "YesNoCancel";
    }
    return "?";
}

const char* IconName(Icon i) {
    switch (i) {
    case Icon::None:
        return "None";
    case Icon::Information:
        return "Information";
    case Icon::Question:
        return "Question";
    case Icon::Warning:
        return "Warning";
    case Icon::Critical:
        return "Critical";
    }
    return "?";
}

// Quotes inside the text are not escaped, so an expected line must carry them as they are.
QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The answer of a box that was closed: its cancel button when it has one.
Answer Dismissed(Buttons b) {
    // YesNo has no cancel button, so closing it counts as No; OkCancel and YesNoCancel fall to the
    // default.
    switch (b) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

} // namespace

namespace {
// The logs installed, the newest last: a log made while another is installed (a test's own
// over its fixture's) gives the older one back when it goes.
std::vector<PromptLog*>& Installed() {
    static std::vector<PromptLog*> logs;
    return logs;
}
} // namespace

PromptLog::PromptLog() {
    Installed().push_back(this);
    dovrelia::SetPrompts(this);
}

PromptLog::~PromptLog() {
    auto& logs = Installed();
    // Removed by value, not popped from the end, so logs may be destroyed in any order. With a
    // fixture's log A and a test's B, destroying B reinstalls A, while destroying A first leaves B
    // installed.
    logs.erase(std::remove(logs.begin(), logs.end(), this), logs.end());
    dovrelia::SetPrompts(logs.empty() ? nullptr : logs.back());
}

QString PromptLog::Line(const PromptRequest& r) {
    using Kind = PromptRequest::Kind;
    switch (r.kind) {
    case Kind::Message:
        // One arg() call fills all the places in a single pass, so a "%2" inside a message text is
        // not replaced.
        return QStringLiteral("Message(%1, %2, %3, %4)")
            .arg(Quoted(r.text), Quoted(r.title), QLatin1String(ButtonsName(r.buttons)),
                 QLatin1String(IconName(r.icon)));
    case Kind::OpenFile:
    case Kind::SaveFile:
        return QStringLiteral("%1(%2, %3, %4, %5)")
            .arg(QLatin1String(r.kind == Kind::OpenFile ? "OpenFile" : "SaveFile"), Quoted(r.title),
                 Quoted(r.filter), Quoted(r.initialFolder), Quoted(r.initialName));
    case Kind::Colour:
        // name() gives "#rrggbb", so pure red logs as ChooseColour(#ff0000) and transparency does
        // not show.
        return QStringLiteral("ChooseColour(%1)").arg(r.initialColour.name());
    case Kind::Printer:
        return QStringLiteral("SetUpPrinter()");
    case Kind::Folder:
        return QStringLiteral("OpenFolder(%1)").arg(Quoted(r.initialFolder));
    }
    return {};
}

QStringList PromptLog::Lines() const {
    QStringList lines;
    for (const PromptRequest& r : requests_)
        lines << Line(r);
    return lines;
}

// Allowed messages are not counted, since they may never appear.
int PromptLog::UnusedAnswers() const {
    return int(answers_.size() + files_.size() + colours_.size() + printers_.size());
}

Answer PromptLog::Message(const QString& text, const QString& title, Buttons buttons, Icon icon) {
    // The first matching entry wins, in the order they were allowed. An empty start would match
    // every message.
    for (const AllowedMessage& allowed : allowed_)
        if (text.startsWith(allowed.textStart)) {
            ++allowedShown_;
            return allowed.answer;
        }
    PromptRequest r;
    r.kind = PromptRequest::Kind::Message;
    r.text = text;
    r.title = title;
    r.buttons = buttons;
    r.icon = icon;
    requests_.push_back(r);
    if (answers_.empty()) {
        // ADD_FAILURE does not stop the test, so the caller still needs an answer to go on with.
        ADD_FAILURE() << "unexpected prompt: " << Line(r).toStdString();
        return Dismissed(buttons);
    }
    const Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

// Open and save dialogs share one queue, so their answers must be queued in the order the dialogs
// appear.
std::optional<QString> PromptLog::File(PromptRequest::Kind kind,
                                       const dovrelia::FileDialogRequest& request) {
    PromptRequest r;
    r.kind = kind;
    r.title = request.title;
    r.filter = request.filter;
    r.initialFolder = request.initialFolder;
    r.initialName = request.initialName;
    requests_.push_back(r);
    if (files_.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << Line(r).toStdString();
        return std::nullopt;
    }
    const FileAnswer a = files_.front();
    files_.pop_front();
    // A queued cancel returns the same nullopt as an empty queue, but without failing the test.
    if (!a.chosen) return std::nullopt;
    return a.path;
}

std::optional<QString> PromptLog::OpenFile(const dovrelia::FileDialogRequest& request) {
    return File(PromptRequest::Kind::OpenFile, request);
}

std::optional<QString> PromptLog::SaveFile(const dovrelia::FileDialogRequest& request) {
    return File(PromptRequest::Kind::SaveFile, request);
}

std::optional<QColor> PromptLog::ChooseColour(const QColor& initial) {
    PromptRequest r;
    r.kind = PromptRequest::Kind::Colour;
    r.initialColour = initial;
    requests_.push_back(r);
    if (colours_.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << Line(r).toStdString();
        return std::nullopt;
    }
    // The queued value may itself be nullopt, a cancelled dialog.
    std::optional<QColor> a = colours_.front();
    colours_.pop_front();
    return a;
}

bool PromptLog::SetUpPrinter() {
    PromptRequest r;
    r.kind = PromptRequest::Kind::Printer;
    requests_.push_back(r);
    if (printers_.empty()) {
        ADD_FAILURE() << "unexpected prompt: " << Line(r).toStdString();
        return false;
    }
    const bool a = printers_.front();
    printers_.pop_front();
    return a;
}

} // namespace dovreliatest

namespace dovreliatest {

// Takes no answer, so it cannot fail the test; the folder goes in initialFolder, where Line reads
// it.
void PromptLog::OpenFolder(const QString& folder) {
    PromptRequest r;
    r.kind = PromptRequest::Kind::Folder;
    r.initialFolder = folder;
    requests_.push_back(r);
}

} // namespace dovreliatest
