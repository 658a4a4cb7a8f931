// A project made on the demo installation through the real automation library survives Save
// As, New and Open: the same objects, the same settings text, the same choices in the window.
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/main_form.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QCheckBox>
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
    PlaceAnArticle();
    const int32_t objects = Objects();
    ASSERT_GT(objects, emptyRoom);
    Box("CheckPelmet")->setChecked(false);
    state_.strWorktopFamilyCode = QStringLiteral("Famille 1%");

    // Saved under a name typed without its extension: the file is made as typed.
    const QString path = QString::fromStdString(folder_) + QStringLiteral("/Ma cuisine");
    prompts_.QueueFile(path);
    ASSERT_TRUE(window_->FileSaveAs());
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
    const QString comment = Comment();
    EXPECT_TRUE(comment.startsWith(QStringLiteral("CO 1 CL 0 PL 1 CONSCAT ")))
        << comment.toStdString();
    EXPECT_TRUE(comment.contains(QStringLiteral(" WTFC Famille%201%25 "))) << comment.toStdString();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - ") + path);

    // A new project: the empty room again, the choices of the window as they were.
    Box("CheckPelmet")->setChecked(true);
    state_.strWorktopFamilyCode = QStringLiteral("autre");
    state_.bModified = kFalse;
    window_->FileNew();
    EXPECT_EQ(Objects(), emptyRoom);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - Sans titre"));

    // Opened again: the saved objects and settings, in the placing step.
    prompts_.QueueFile(path);
    window_->FileOpen();
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(Comment(), comment);
    EXPECT_FALSE(Box("CheckPelmet")->isChecked());
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("Famille 1%"));
    EXPECT_EQ(state_.lStep, 2);
    EXPECT_EQ(state_.strScenePath, path);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Dovrelia - ") + path);
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
    EXPECT_EQ(prompts_.Lines().size(), 2) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
