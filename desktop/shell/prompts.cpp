#include "desktop/shell/prompts.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace dovrelia {
namespace {

QWidget* DialogParent() {
    return QApplication::activeWindow();
}

QMessageBox::Icon QtIcon(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The buttons in their order on the box; the first is the default, as the program's boxes
// always have it.
std::vector<QMessageBox::StandardButton> QtButtons(Buttons buttons) {
    switch (buttons) {
    case Buttons::Ok:
        return {QMessageBox::Ok};
    case Buttons::OkCancel:
        return {QMessageBox::Ok, QMessageBox::Cancel};
    case Buttons::YesNo:
        return {QMessageBox::Yes, QMessageBox::No};
    case Buttons::YesNoCancel:
        return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
    }
    return {QMessageBox::Ok};
}

Answer AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Cancel:
        return Answer::Cancel;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Ok;
    }
}

// Qt's own file dialog opens too narrow for its columns: the title of the modification date and
// the names of the places beside the list come out cut. It opens wide enough for them (within
// the screen), its places as wide as their names, the name column taking what the size, type
// and date columns leave, each of those as wide as its title and its texts.
void FitFileDialogColumns(QFileDialog& dialog) {
    QSize size = dialog.size().expandedTo(QSize(900, 540));
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    dialog.resize(size);
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    // The places' list is laid out before the dialog shows: at least as wide as its names.
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar")))
        places->setMinimumWidth(std::min(size.width() / 3,
                                         places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                                             places->verticalScrollBar()->sizeHint().width()));
}

std::optional<QString> RunFileDialog(const FileDialogRequest& request, bool save) {
    QFileDialog dialog(DialogParent(), request.title, request.initialFolder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(request.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
    if (save && !request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
    FitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) return std::nullopt;
    return chosen.first();
}

class QtPrompts : public Prompts {
  public:
    Answer Message(const QString& text, const QString& title, Buttons buttons, Icon icon) override {
        QMessageBox box(QtIcon(icon), title, text, QMessageBox::NoButton, DialogParent());
        const auto order = QtButtons(buttons);
        for (QMessageBox::StandardButton b : order)
            box.addButton(b);
        box.setDefaultButton(order.front());
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (!clicked) return AnswerOf(order.size() > 1 ? order.back() : order.front());
        return AnswerOf(box.standardButton(clicked));
    }
    std::optional<QString> OpenFile(const FileDialogRequest& request) override {
        return RunFileDialog(request, false);
    }
    std::optional<QString> SaveFile(const FileDialogRequest& request) override {
        return RunFileDialog(request, true);
    }
    std::optional<QColor> ChooseColour(const QColor& initial) override {
        const QColor chosen = QColorDialog::getColor(initial, DialogParent());
        if (!chosen.isValid()) return std::nullopt;
        return chosen;
    }
    void OpenFolder(const QString& folder) override {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            qWarning("The folder %s could not be shown", qUtf8Printable(folder));
    }
    bool SetUpPrinter() override { return SetUpPrinter(QString()); }
    bool SetUpPrinter(const QString& title) override {
        QPrintDialog dialog(&ProgramPrinter(), DialogParent());
        if (!title.isEmpty()) dialog.setWindowTitle(title);
        return dialog.exec() == QDialog::Accepted;
    }
};

Prompts* g_prompts = nullptr;

} // namespace

QStringList QtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString bracketed = QStringLiteral("(%1)").arg(patterns);
        if (description.endsWith(bracketed, Qt::CaseInsensitive))
            out << description;
        else if (description.isEmpty())
            out << bracketed;
        else
            out << description + QLatin1Char(' ') + bracketed;
    }
    return out;
}

QPrinter& ProgramPrinter() {
    // Made on first use and destroyed with the application, while the printing system it
    // talks to is still there (a static would outlive it).
    static QPrinter* printer = nullptr;
    if (!printer) {
        printer = new QPrinter;
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

Prompts& CurrentPrompts() {
    static QtPrompts qtPrompts;
    return g_prompts ? *g_prompts : qtPrompts;
}

void SetPrompts(Prompts* prompts) {
    g_prompts = prompts;
}

} // namespace dovrelia
