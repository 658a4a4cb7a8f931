// The program's prompts in tests: every message box and dialog request is logged (message
// boxes: text, title, buttons, icon; file dialogs: title, filter, initial folder and name) and
// answered from a queue the test filled. A prompt with no answer queued for it fails the test
// (ADD_FAILURE) and is answered as if cancelled, so a test never blocks on a dialog.
#pragma once

#include "desktop/shell/prompts.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace dovreliatest {

struct PromptRequest {
    enum class Kind { Message, OpenFile, SaveFile, Colour, Printer, Folder };
    Kind kind = Kind::Message;
    // Message boxes.
    QString text;
    QString title;
    dovrelia::Buttons buttons = dovrelia::Buttons::Ok;
    dovrelia::Icon icon = dovrelia::Icon::None;
    // File dialogs (title above); a folder shown is kept as the initial folder.
    QString filter;
    QString initialFolder;
    QString initialName;
    // The colour dialog.
    QColor initialColour;
};

// Installed as the program's prompts from construction to destruction.
class PromptLog : public dovrelia::Prompts {
  public:
    PromptLog();
    ~PromptLog() override;
    PromptLog(const PromptLog&) = delete;
    PromptLog& operator=(const PromptLog&) = delete;

    // Answers, each taken by the next prompt of its kind.
    void QueueAnswer(dovrelia::Answer answer) { answers_.push_back(answer); }
    void QueueFile(const std::optional<QString>& path) {
        files_.push_back({path.has_value(), path.value_or(QString())});
    }
    void QueueColour(std::optional<QColor> colour) { colours_.push_back(colour); }
    void QueuePrinter(bool confirmed) { printers_.push_back(confirmed); }
    // A message the program may show at any moment (a notice at every activation of the
    // window): each one starting with that text is answered so, and kept apart from the
    // requests the test reads.
    void Allow(const QString& textStart, dovrelia::Answer answer) {
        allowed_.push_back({textStart, answer});
    }
    int AllowedShown() const { return allowedShown_; }

    const std::deque<PromptRequest>& Requests() const { return requests_; }
    // One line per request, e.g. Message("Fermer ?", "Dovrelia", YesNo, Question) or
    // SaveFile("Enregistrer sous", "Fichiers scène (*.SCN)|*.scn", "/data", "").
    QStringList Lines() const;
    // Answers queued but never asked for.
    int UnusedAnswers() const;

    dovrelia::Answer Message(const QString& text, const QString& title, dovrelia::Buttons buttons,
                             dovrelia::Icon icon) override;
    std::optional<QString> OpenFile(const dovrelia::FileDialogRequest& request) override;
    std::optional<QString> SaveFile(const dovrelia::FileDialogRequest& request) override;
    std::optional<QColor> ChooseColour(const QColor& initial) override;
    bool SetUpPrinter() override;
    // Logged only: showing a folder asks nothing.
    void OpenFolder(const QString& folder) override;

    static QString Line(const PromptRequest& request);

  private:
    std::optional<QString> File(PromptRequest::Kind kind, const dovrelia::FileDialogRequest& r);

    std::deque<PromptRequest> requests_;
    std::deque<dovrelia::Answer> answers_;
    struct FileAnswer {
        bool chosen; // false: the dialog was cancelled
        QString path;
    };
    std::deque<FileAnswer> files_;
    std::deque<std::optional<QColor>> colours_;
    std::deque<bool> printers_;
    struct AllowedMessage {
        QString textStart;
        dovrelia::Answer answer;
    };
    std::deque<AllowedMessage> allowed_;
    int allowedShown_ = 0;
};

} // namespace dovreliatest
