// The program's own message boxes and common dialogs go through one service: Qt dialogs in
// the program; in tests a log of each request answered from a queue, an unexpected prompt
// failing the test.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;

namespace dovrelia {

// Buttons and icons of a message box, as the program asks for them.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Icon { None, Information, Question, Warning, Critical };
enum class Answer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    QString title;
    QString filter;        // "Fichiers scène (*.SCN)|*.scn": "|"-separated pairs
    QString initialFolder; // empty: the dialog's own choice
    QString initialName;
    QString defaultSuffix; // added by a save dialog to a name typed without one ("scn")
};

class Prompts {
  public:
    virtual ~Prompts() = default;
    virtual Answer Message(const QString& text, const QString& title, Buttons buttons,
                           Icon icon) = 0;
    // The chosen file's path; nothing when cancelled.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QColor> ChooseColour(const QColor& initial) = 0;
    // True when the user confirmed the printer set-up.
    virtual bool SetUpPrinter() = 0;
    // Shows the folder in the desktop's file manager.
    virtual void OpenFolder(const QString& folder) = 0;
    // The printer set-up under a title of the caller's; by default as the untitled one.
    virtual bool SetUpPrinter(const QString& title) {
        (void)title;
        return SetUpPrinter();
    }
};

// The program's printer: the one the printer set-up dialog configures and printing uses.
QPrinter& ProgramPrinter();

// The service in use: the Qt one unless a test set another (null: back to the Qt one).
Prompts& CurrentPrompts();
void SetPrompts(Prompts* prompts);

// A "|"-separated filter ("Fichiers scène (*.SCN)|*.scn") as the file dialogs' name filters
// ("Fichiers scène (*.SCN)" matching *.scn): each description with its patterns in brackets,
// unless it already ends with them (the dialogs match them without regard to case).
QStringList QtNameFilters(const QString& filter);

} // namespace dovrelia
