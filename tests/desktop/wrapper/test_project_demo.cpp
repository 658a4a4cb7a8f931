// A project made on the demo installation through the real automation library survives Save
// As, New and Open: the same objects, the same settings text, the same choices in the window.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using dovrelia::kFalse;

class ProjectOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        folder_ = testsupport::MakeTestFolder("demo-projects");
        Open();
    }
    void TearDown() override {
        DemoWindowFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }
    QCheckBox* Box(const char* name) {
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    QComboBox* Combo(const char* name) {
        return qobject_cast<QComboBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    int32_t Objects() { return client_.Scene().SceneGetObjectsNb(state_.lSessionId); }
    QString Comment() {
        return client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                   QStringLiteral("@Scene.Comment()"));
    }
    void Send(QWidget* widget, QEvent::Type type, Qt::MouseButtons held, QPointF at) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // The first article of the placing step's first block, dragged from the preview onto the
    // plan at (200, 150) of the work space.
    void PlaceAnArticle() {
        window_->PressStep(2);
        auto* tree = qobject_cast<QTreeWidget*>(window_->Widget(QStringLiteral("Catalogs")));
        QTreeWidgetItem* block = nullptr;
        for (int s = 0; s < tree->topLevelItemCount() && !block; ++s)
            for (int b = 0; b < tree->topLevelItem(s)->childCount() && !block; ++b)
                if (!tree->topLevelItem(s)->child(b)->text(0).isEmpty())
                    block = tree->topLevelItem(s)->child(b);
        ASSERT_NE(block, nullptr);
        window_->Browser().NodeClick(block);
        QWidget* preview = window_->Widget(QStringLiteral("Preview"));
        ASSERT_TRUE(preview->isEnabled());
        const QRect from = window_->Twips(QStringLiteral("Preview"));
        const QRect to = window_->Twips(QStringLiteral("WorkSpace"));
        const QPointF over(200 - (from.left() - to.left()) / 15.0,
                           150 - (from.top() - to.top()) / 15.0);
        Send(preview, QEvent::MouseButtonPress, Qt::LeftButton, QPointF(20, 20));
        Send(preview, QEvent::MouseMove, Qt::LeftButton, over);
        Send(preview, QEvent::MouseButtonRelease, Qt::NoButton, over);
    }

    std::string folder_;
};

TEST_F(ProjectOnDemo, SaveAsNewAndOpenGiveTheSameProject) {
    ASSERT_EQ(state_.lStep, 0);
    const int32_t emptyRoom = Objects();
    // A room of two walls (their door and window come with the template), an article placed,
    // the thick worktops with their second finish, the pelmet not wanted.
    Box("CBTop")->setChecked(true);
    Box("CBLeft")->setChecked(true);
    const int32_t room = Objects();
    ASSERT_GT(room, emptyRoom);
    PlaceAnArticle();
    const int32_t objects = Objects();
    ASSERT_GT(objects, room);
    Box("CheckPelmet")->setChecked(false);
    Combo("WorktopsSections")->setCurrentIndex(1);
    ASSERT_GT(Combo("ComboAttr3Fin6")->count(), 1);
    Combo("ComboAttr3Fin6")->setCurrentIndex(1);
    const QString family = state_.strWorktopFamilyCode;
    const QString reference = state_.strWorktopReference;
    ASSERT_FALSE(family.isEmpty());
    // A code holding a space and a percent sign is written escaped, as one word.
    state_.strWorktopFamilyCode = QStringLiteral("Famille 1%");

    // Saved under a name typed without its extension: the file gets the scene extension.
    const QString typed = QString::fromStdString(folder_) + QStringLiteral("/Ma cuisine");
    const QString path = typed + QStringLiteral(".scn");
    prompts_.QueueFile(typed);
    ASSERT_TRUE(window_->FileSaveAs());
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
    // The save lays the article's worktop and trims, as the article list would show them.
    const int32_t saved = Objects();
    EXPECT_GE(saved, objects);
    const QString comment = Comment();
    EXPECT_TRUE(comment.startsWith(QStringLiteral("CO 1 CL 0 PL 1 CONSCAT ")))
        << comment.toStdString();
    for (const char* pair :
         {" WTSEC 1 ", " WTFC Famille%201%25 ", " WTFIN 1 ", " CBT 1 CBR 0 CBB 0 CBL 1 "})
        EXPECT_TRUE(comment.contains(QLatin1String(pair))) << pair << ": " << comment.toStdString();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - ") + path);

    // A new project: the empty room again, no wall, the first worktops with their first finish,
    // the choices New leaves alone as they were.
    Box("CheckPelmet")->setChecked(true);
    state_.bModified = kFalse;
    window_->FileNew();
    EXPECT_EQ(Objects(), emptyRoom);
    for (const char* wall : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
        EXPECT_FALSE(Box(wall)->isChecked()) << wall;
    EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 0);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 0);
    EXPECT_TRUE(Box("CheckPelmet")->isChecked());
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - Sans titre"));

    // Opened again: the saved objects and settings, in the placing step. The wall boxes show
    // the saved walls without loading a template over the scene; the worktops list, read again
    // for the saved range, gives back its family, article and the saved finish.
    prompts_.QueueFile(path);
    window_->FileOpen();
    EXPECT_EQ(Objects(), saved);
    EXPECT_EQ(Comment(), comment);
    EXPECT_FALSE(Box("CheckPelmet")->isChecked());
    EXPECT_TRUE(Box("CBTop")->isChecked());
    EXPECT_FALSE(Box("CBRight")->isChecked());
    EXPECT_FALSE(Box("CBBottom")->isChecked());
    EXPECT_TRUE(Box("CBLeft")->isChecked());
    EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 1);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 1);
    EXPECT_EQ(state_.strWorktopFamilyCode, family);
    EXPECT_EQ(state_.strWorktopReference, reference);
    EXPECT_EQ(state_.lStep, 2);
    EXPECT_EQ(state_.strScenePath, path);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - ") + path);
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
    EXPECT_EQ(prompts_.Lines().size(), 2) << prompts_.Lines().join('\n').toStdString();
}

// The article preview draws the article in the project's own furniture finishes. A project
// opened while the placing step shows the preview of another (New's first finishes, white
// fronts) shows no picture of those finishes afterwards, and the article clicked again is drawn
// as before the project was saved.
TEST_F(ProjectOnDemo, PreviewKeepsTheFinishesOfTheProjectOpened) {
    auto previewPicture = [this] {
        return static_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("Preview")))
            ->Picture();
    };
    // The same picture, but for the JPEG's own noise.
    auto alike = [](const QImage& a, const QImage& b) {
        if (a.isNull() || b.isNull() || a.size() != b.size()) return false;
        int64_t difference = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                difference += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                              std::abs(qBlue(p) - qBlue(q));
            }
        return double(difference) / (a.width() * a.height()) < 3.0;
    };
    // The third front colour of the demo's cabinets, its anthracite grey.
    state_.lFrontColourRank = 2;
    Box("CBTop")->setChecked(true);
    PlaceAnArticle();
    const QImage grey = previewPicture();
    ASSERT_FALSE(grey.isNull());
    const QString path = QString::fromStdString(folder_) + QStringLiteral("/gris.scn");
    prompts_.QueueFile(path);
    ASSERT_TRUE(window_->FileSaveAs());

    // A new project in the first finishes, its article previewed in the placing step.
    window_->FileNew();
    ASSERT_EQ(state_.lFrontColourRank, 0);
    Box("CBTop")->setChecked(true);
    PlaceAnArticle();
    const QImage white = previewPicture();
    ASSERT_FALSE(alike(white, grey)) << "the two finishes look alike";
    state_.bModified = kFalse;

    prompts_.QueueFile(path);
    window_->FileOpen();
    ASSERT_EQ(state_.lStep, 2);
    EXPECT_EQ(state_.lFrontColourRank, 2);
    EXPECT_FALSE(alike(previewPicture(), white)) << "the new project's preview is still shown";
    PlaceAnArticle();
    EXPECT_TRUE(alike(previewPicture(), grey));
}

} // namespace
