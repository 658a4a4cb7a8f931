// The design panels on the demo installation through the real automation library: the
// catalogue trees, a block's articles, an article dragged onto the plan, moved (the move undone
// and redone), deleted and brought back.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using dovrelia::MainForm;

using dovrelia::kInfoPosX;

class DesignPanelsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        Open();
    }
    QTreeWidget* Tree() { return qobject_cast<QTreeWidget*>(window_->Widget(QStringLiteral("Catalogs"))); }
    QListWidget* Articles() { return qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("Articles"))); }
    QStringList Sections() {
        QStringList names;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) names << Tree()->topLevelItem(i)->text(0);
        return names;
    }
    int32_t Parents() { return client_.Scene().HeadingGetParentsNb(state_.lSessionId, 0, 1); }

};

TEST_F(DesignPanelsOnDemo, BrowsePlaceMoveDeleteAndUndo) {
    // The room step: the constraints catalogue, opened with its decoded password, without the
    // free opening (AEW=0) and without the floor's section.
    ASSERT_EQ(state_.lStep, 0);
    EXPECT_EQ(state_.strTreeCatalog, QStringLiteral("PIECE"));
    const QStringList rooms = Sections();
    ASSERT_TRUE(rooms.contains(QStringLiteral("Ouvertures"))) << rooms.join(',').toStdString();
    EXPECT_FALSE(rooms.contains(QStringLiteral("@FL")));
    QTreeWidgetItem* openings = Tree()->topLevelItem(int(rooms.indexOf(QStringLiteral("Ouvertures"))));
    for (int i = 0; i < openings->childCount(); ++i)
        EXPECT_NE(openings->child(i)->text(0), QStringLiteral("Passage"));
    EXPECT_GT(openings->childCount(), 0);

    // The placing step: DEMO's sections; a block's articles in lines of 27 characters.
    window_->PressStep(2);
    EXPECT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
    ASSERT_GT(Tree()->topLevelItemCount(), 0);
    QTreeWidgetItem* block = nullptr;
    for (int s = 0; s < Tree()->topLevelItemCount() && !block; ++s)
        for (int b = 0; b < Tree()->topLevelItem(s)->childCount() && !block; ++b)
            if (!Tree()->topLevelItem(s)->child(b)->text(0).isEmpty()) block = Tree()->topLevelItem(s)->child(b);
    ASSERT_NE(block, nullptr);
    window_->Browser().NodeClick(block);
    ASSERT_GT(Articles()->count(), 0);
    for (int i = 0; i < Articles()->count(); ++i) {
        const QString line = Articles()->item(i)->text();
        EXPECT_TRUE(line.size() == 27 || line == QLatin1String(" ")) << line.toStdString();
    }
    QWidget* preview = window_->Widget(QStringLiteral("Preview"));
    ASSERT_TRUE(preview->isEnabled());

    // Dragged from the preview and released over the plan at (200, 150): two more estimate
    // lines, the base unit and the worktop laid over it, and the work space shows them.
    const int32_t before = Parents();
    const QImage empty = window_->WorkSpace()->Picture();
    Send(preview, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(20, 20));
    Send(preview, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, Over(200, 150));
    Send(preview, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Over(200, 150));
    EXPECT_EQ(Parents(), before + 2);
    EXPECT_NE(window_->WorkSpace()->Picture(), empty);
    const QString selected = client_.Scene().SelectionGetList(state_.lSessionId);
    ASSERT_FALSE(selected.isEmpty());
    const int32_t placed = selected.split(QLatin1Char(',')).first().toInt();
    const double x0 = client_.Scene().ObjectGetInfo(state_.lSessionId, placed, kInfoPosX).replace(',', '.').toDouble();

    // Dragged 50 pixels to the right on the plan: it moves to the right.
    QWidget* work = window_->WorkSpace();
    Send(work, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(200, 150));
    for (int dx = 5; dx <= 50; dx += 5)
        Send(work, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(200 + dx, 150));
    Send(work, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(250, 150));
    const double x1 = client_.Scene().ObjectGetInfo(state_.lSessionId, placed, kInfoPosX).replace(',', '.').toDouble();
    EXPECT_GT(x1, x0);
    auto xOf = [&] {
        return client_.Scene().ObjectGetInfo(state_.lSessionId, placed, kInfoPosX).replace(',', '.').toDouble();
    };
    // The move with its worktop laid again is one step: undone, the unit is back where it was
    // under its worktop; redone, moved again, under its worktop still.
    window_->Edit().Undo();
    EXPECT_EQ(xOf(), x0);
    EXPECT_EQ(Parents(), before + 2) << "the unit or its worktop missing after the undo";
    window_->Edit().Redo();
    EXPECT_EQ(xOf(), x1);
    EXPECT_EQ(Parents(), before + 2) << "the unit or its worktop missing after the redo";

    // Deleted, its worktop with it, then brought back.
    client_.Scene().SelectionSetList(state_.lSessionId, QString::number(placed));
    window_->Edit().Delete();
    EXPECT_EQ(Parents(), before);
    window_->Edit().Undo();
    EXPECT_EQ(Parents(), before + 2);
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
