// The prompts service: the Qt dialogs of the program, acted on while they run, and the log
// that stands in for them in tests.
#include "desktop/shell/prompts.h"
#include "tests/desktop/support/prompt_log.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using dovrelia::Answer;
using dovrelia::Buttons;
using dovrelia::Icon;
using dovreliatest::PromptLog;

namespace {

// Runs `act` on the first visible dialog of type T once it shows, from the event loop of the
// dialog's own exec (polled, so nothing depends on how long it takes to appear).
template <typename T> void WhenShown(std::function<void(T*)> act) {
    // The timer has no parent, so nothing else frees it: the handler below stops it and schedules
    // its deletion once it has found its dialog.
    auto* poll = new QTimer;
    poll->setInterval(5);
    // Both captures are copies, because this function returns before any dialog exists. What `act`
    // itself captures by reference must live until the dialog has closed, which holds when the
    // blocking call follows in the same scope.
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) {
                // Stopped before `act` runs, since `act` may spin the event loop itself (the
                // column test waits with qWaitFor) and a timer still running would then act on the
                // same dialog again.
                poll->stop();
                // Deletion is deferred because this code runs inside the timer's own timeout
                // signal.
                poll->deleteLater();
                act(d);
                return;
            }
    });
    // Returns at once, so a test calls this before the prompt whose exec will block.
    poll->start();
}

// A label that already has its patterns in brackets is kept as it stands, so "(*.SCN)" keeps its
// capitals although the pattern half says "*.scn". A label without them gets the pattern half
// added, semicolons turned into spaces: "Images|*.bmp;*.jpg" gives "Images (*.bmp *.jpg)". An
// empty label leaves the bracketed patterns alone, and a text without a bar gives no filter.
TEST(QtNameFilters, TurnsTheBarSeparatedPairsIntoDialogFilters) {
    struct Case {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Fichiers scène (*.SCN)|*.scn", {QStringLiteral("Fichiers scène (*.SCN)")}},
        {"Images|*.bmp;*.jpg", {QStringLiteral("Images (*.bmp *.jpg)")}},
        {"Scènes (*.scn)|*.scn|Tous les fichiers (*.*)|*.*",
         {QStringLiteral("Scènes (*.scn)"), QStringLiteral("Tous les fichiers (*.*)")}},
        {"|*.txt", {QStringLiteral("(*.txt)")}},
        {"", {}},
        {"Sans motif", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::QtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(QtPrompts, AMessageBoxShowsItsTextTitleButtonsAndIcon) {
    struct Case {
        Buttons buttons;
        Icon icon;
        QMessageBox::StandardButton press;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        Answer expected;
    } cases[] = {
        {Buttons::YesNoCancel, Icon::Question, QMessageBox::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question,
         Answer::No},
        {Buttons::YesNo, Icon::Warning, QMessageBox::Yes, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Warning, Answer::Yes},
        {Buttons::OkCancel, Icon::Critical, QMessageBox::Cancel,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Critical, Answer::Cancel},
        {Buttons::Ok, Icon::Information, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information,
         Answer::Ok},
        {Buttons::Ok, Icon::None, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon,
         Answer::Ok},
    };
    dovrelia::SetPrompts(nullptr);
    for (const Case& c : cases) {
        QString text, title;
        QMessageBox::StandardButtons shownButtons;
        QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
        // Starts as a value no row expects, so a handler that never ran cannot pass the check of
        // the default button.
        QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
        // Everything is read from the box before the click, because the click ends its exec and
        // the box need not outlive the Message call.
        WhenShown<QMessageBox>([&](QMessageBox* box) {
            text = box->text();
            title = box->windowTitle();
            shownButtons = box->standardButtons();
            shownIcon = box->icon();
            shownDefault = box->standardButton(box->defaultButton());
            // Each row's `press` has to be among its `expectedButtons`, since button() returns
            // null for a button the box doesn't have.
            box->button(c.press)->click();
        });
        // Blocks in the dialog's event loop until the handler clicks, so the captured values are
        // filled in by the time it returns.
        const Answer got = dovrelia::CurrentPrompts().Message(
            QStringLiteral("Voulez-vous enregistrer la scène en cours ?"),
            QStringLiteral("Dovrelia"), c.buttons, c.icon);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(text, QStringLiteral("Voulez-vous enregistrer la scène en cours ?"));
        EXPECT_EQ(title, QStringLiteral("Dovrelia"));
        EXPECT_EQ(shownButtons, c.expectedButtons);
        EXPECT_EQ(shownIcon, c.expectedIcon);
        EXPECT_EQ(shownDefault, c.buttons == Buttons::Ok || c.buttons == Buttons::OkCancel
                                    ? QMessageBox::Ok
                                    : QMessageBox::Yes)
            << "the first button is the default";
    }
}

TEST(QtPrompts, FileDialogsStartWhereAskedAndAnswerThePathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scene = QDir(dir.path()).filePath(QStringLiteral("cuisine.scn"));
    {
        // An empty file is enough, as nothing reads it. The inner scope closes it before the
        // dialog opens.
        QFile f(scene);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    dovrelia::SetPrompts(nullptr);
    dovrelia::FileDialogRequest request;
    request.title = QStringLiteral("Ouvrir");
    request.filter = QStringLiteral("Fichiers scène (*.SCN)|*.scn");
    request.initialFolder = dir.path();

    QString title, folder;
    QStringList filters;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        title = d->windowTitle();
        folder = d->directory().absolutePath();
        filters = d->nameFilters();
        d->selectFile(scene);
        // The cast only gets past the access check: accept() is virtual, so QFileDialog's own
        // version still runs.
        static_cast<QDialog*>(d)->accept(); // QFileDialog hides accept()
    });
    const std::optional<QString> chosen = dovrelia::CurrentPrompts().OpenFile(request);
    // Stops the test here on an empty answer, which the next line would dereference.
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, scene);
    EXPECT_EQ(title, QStringLiteral("Ouvrir"));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Fichiers scène (*.SCN)")});

    // The filter and the folder carry over from the open request; only the title and the proposed
    // name change.
    request.title = QStringLiteral("Enregistrer sous");
    request.initialName = QStringLiteral("projet.scn");
    QString proposed;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // value(0) gives an empty string when nothing is selected, where indexing would be out of
        // range.
        proposed = d->selectedFiles().value(0);
        d->reject();
    });
    EXPECT_FALSE(dovrelia::CurrentPrompts().SaveFile(request));
    // Only the end is compared, because selectedFiles() gives full paths.
    EXPECT_TRUE(proposed.endsWith(QLatin1String("projet.scn"))) << proposed.toStdString();
}

// The open and save dialogs show every column whole: the titles (the modification date's is the
// longest), the names, sizes, types and dates of the projects, the places beside the list, and
// all the columns within the list's width, with nothing to scroll sideways.
TEST(QtPrompts, FileDialogsShowTheirColumnsWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One long and one very short name, so a name column of a fixed narrow width would cut the
    // first. The handler waits for exactly these two rows.
    for (const char* name : {"Cuisine de la maison de campagne.scn", "l.scn"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    dovrelia::SetPrompts(nullptr);
    dovrelia::FileDialogRequest request;
    request.title = QStringLiteral("Ouvrir");
    request.filter = QStringLiteral("Fichiers scène (*.SCN)|*.scn");
    request.initialFolder = dir.path();
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        QStringList cut;
        // Proves that the measurements were made. Without it, a view that wasn't found or a list
        // that never filled would leave `cut` empty and the test would pass.
        bool looked = false;
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            // These are the object names inside Qt's own file dialog; a native dialog has no such
            // children, and findChild would return null.
            auto* list = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            auto* places = d->findChild<QListView*>(QStringLiteral("sidebar"));
            // The file model reads the folder in the background, so the rows arrive some time
            // after the dialog shows. The wait runs the event loop for up to five seconds.
            if (list && places && QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; }, 5000)) {
                looked = true;
                // Lets the layout and resize events that the new rows caused take effect before
                // anything is measured.
                QCoreApplication::processEvents();
                QHeaderView* header = list->header();
                for (int c = 0; c < header->count(); ++c) {
                    if (header->isSectionHidden(c)) continue;
                    // A column needs the wider of its title and its cells. With a title of 120,
                    // cells of 90 and a section of 110, `cut` gets "110 < 120". The cast is needed
                    // because QTreeView makes sizeHintForColumn protected while the base class has
                    // it public.
                    const int needed =
                        std::max(header->sectionSizeHint(c),
                                 static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c));
                    if (header->sectionSize(c) < needed)
                        cut << QStringLiteral("column %1: %2 < %3")
                                   .arg(c)
                                   .arg(header->sectionSize(c))
                                   .arg(needed);
                }
                // length() is the width of all the visible sections together; beyond the
                // viewport's width the list would scroll sideways.
                if (header->length() > list->viewport()->width())
                    cut << QStringLiteral("the columns reach %1 past a list of %2")
                               .arg(header->length())
                               .arg(list->viewport()->width());
                if (places->viewport()->width() < places->sizeHintForColumn(0))
                    cut << QStringLiteral("places: %1 < %2")
                               .arg(places->viewport()->width())
                               .arg(places->sizeHintForColumn(0));
            }
            // Outside the `if`, so the dialog closes even when the views weren't found; otherwise
            // its exec would never return.
            d->reject();
        });
        // The answer is ignored, as the handler always cancels and only the layout matters here.
        if (save)
            dovrelia::CurrentPrompts().SaveFile(request);
        else
            dovrelia::CurrentPrompts().OpenFile(request);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    }
}

TEST(QtPrompts, TheColourDialogAnswersTheChosenColourOrNothing) {
    dovrelia::SetPrompts(nullptr);
    WhenShown<QColorDialog>([](QColorDialog* d) {
        d->setCurrentColor(QColor(255, 128, 0));
        static_cast<QDialog*>(d)->accept(); // QFileDialog hides accept()
    });
    // The dialog starts from white, so this colour can only have come from the handler's choice.
    EXPECT_EQ(dovrelia::CurrentPrompts().ChooseColour(Qt::white), QColor(255, 128, 0));
    WhenShown<QColorDialog>([](QColorDialog* d) { d->reject(); });
    // Cancelling gives an empty answer, not the white it started from.
    EXPECT_FALSE(dovrelia::CurrentPrompts().ChooseColour(Qt::white));
}

TEST(QtPrompts, ThePrinterSetUpAnswersWhetherItWasConfirmed) {
    dovrelia::SetPrompts(nullptr);
    QPrinter* shown = nullptr;
    WhenShown<QPrintDialog>([&](QPrintDialog* d) {
        // Only the address is kept, to be compared after the dialog has gone.
        shown = d->printer();
        d->accept();
    });
    EXPECT_TRUE(dovrelia::CurrentPrompts().SetUpPrinter());
    EXPECT_EQ(shown, &dovrelia::ProgramPrinter()) << "the set-up configures the program's printer";
    WhenShown<QPrintDialog>([](QPrintDialog* d) { d->reject(); });
    EXPECT_FALSE(dovrelia::CurrentPrompts().SetUpPrinter());
}

TEST(PromptLog, LogsEachRequestAndAnswersFromItsQueues) {
    PromptLog log;
    // Constructing the log is enough to make it the current prompts.
    EXPECT_EQ(&dovrelia::CurrentPrompts(), &log);
    log.QueueAnswer(Answer::No);
    log.QueueFile(QStringLiteral("/tmp/a.scn"));
    // A queued nullopt is a planned cancel. It differs from an empty queue, which makes the prompt
    // an unexpected one.
    log.QueueFile(std::nullopt);
    log.QueueColour(QColor(Qt::red));
    log.QueuePrinter(true);

    auto& p = dovrelia::CurrentPrompts();
    EXPECT_EQ(p.Message(QStringLiteral("Fermer ?"), QStringLiteral("Dovrelia"), Buttons::YesNo,
                        Icon::Question),
              Answer::No);
    // The fifth field, "scn", does not appear in the logged lines below, which show only the first
    // four.
    dovrelia::FileDialogRequest r{QStringLiteral("Enregistrer sous"),
                                  QStringLiteral("Fichiers scène (*.SCN)|*.scn"),
                                  QStringLiteral("/data"), QStringLiteral("x.scn"),
                                  QStringLiteral("scn")};
    // Saving and opening draw on one queue in order: this takes the path, and the open after it
    // takes the nullopt.
    EXPECT_EQ(p.SaveFile(r), QStringLiteral("/tmp/a.scn"));
    EXPECT_FALSE(p.OpenFile(r));
    EXPECT_EQ(p.ChooseColour(QColor(Qt::white)), QColor(Qt::red));
    EXPECT_TRUE(p.SetUpPrinter());
    EXPECT_EQ(log.UnusedAnswers(), 0);
    // The colour line holds the colour the caller passed in, white as #ffffff, not the red that
    // was answered.
    EXPECT_EQ(log.Lines(),
              (QStringList{
                  QStringLiteral("Message(\"Fermer ?\", \"Dovrelia\", YesNo, Question)"),
                  QStringLiteral("SaveFile(\"Enregistrer sous\", \"Fichiers scène (*.SCN)|*.scn\", "
                                 "\"/data\", \"x.scn\")"),
                  QStringLiteral("OpenFile(\"Enregistrer sous\", \"Fichiers scène (*.SCN)|*.scn\", "
                                 "\"/data\", \"x.scn\")"),
                  QStringLiteral("ChooseColour(#ffffff)"),
                  QStringLiteral("SetUpPrinter()"),
              }));
    // An assertion, because the lines after it index into the list.
    ASSERT_EQ(log.Requests().size(), 5u);
    EXPECT_EQ(log.Requests()[0].icon, Icon::Question);
    EXPECT_EQ(log.Requests()[1].initialFolder, QStringLiteral("/data"));
}

// Points at the log of the test below, and only while that log is alive.
PromptLog* g_log = nullptr;

TEST(PromptLog, AnUnexpectedPromptFailsTheTestAndIsAnsweredAsCancelled) {
    {
        // The inner scope ends the log before the last check, which looks at what its destruction
        // leaves behind.
        PromptLog log;
        g_log = &log;
        // The macro wants exactly one failure containing this text. The log's own failure is that
        // one, so the inner EXPECT_EQ has to hold: a wrong answer would add a second failure.
        EXPECT_NONFATAL_FAILURE(
            EXPECT_EQ(g_log->Message(QStringLiteral("Quitter ?"), QStringLiteral("Dovrelia"),
                                     Buttons::YesNoCancel, Icon::Question),
                      Answer::Cancel),
            "unexpected prompt: Message(\"Quitter ?\"");
        // YesNo has no Cancel button, so the cancelled answer is No.
        EXPECT_NONFATAL_FAILURE(EXPECT_EQ(g_log->Message(QStringLiteral("Vraiment ?"), QString(),
                                                         Buttons::YesNo, Icon::None),
                                          Answer::No),
                                "unexpected prompt");
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(g_log->OpenFile({})), "unexpected prompt: OpenFile");
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(g_log->SetUpPrinter()), "SetUpPrinter()");
        // Unexpected prompts are recorded too: two messages, one file and one printer request.
        EXPECT_EQ(g_log->Requests().size(), 4u);
        g_log = nullptr;
    }
    // Its end puts the program's own prompts back.
    EXPECT_EQ(dynamic_cast<PromptLog*>(&dovrelia::CurrentPrompts()), nullptr);
}

} // namespace
