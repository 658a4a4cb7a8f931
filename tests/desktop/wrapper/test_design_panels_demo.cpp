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
#include <map>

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

// The blocks' pictures of a section of the tree: each block's own picture, by its caption.
std::map<QString, QImage> SectionPictures(dovrelia::CatalogBrowser& browser, QTreeWidgetItem* section) {
    std::map<QString, QImage> pictures;
    for (int i = 0; i < section->childCount(); ++i) {
        QTreeWidgetItem* block = section->child(i);
        if (block->text(0).isEmpty()) continue;
        const int at = block->data(0, dovrelia::CatalogBrowser::kPictureRole).toInt();
        pictures[block->text(0)] =
            at >= 1 && at <= int(browser.Images().size()) ? browser.Images()[size_t(at - 1)].toImage()
                                                          : QImage();
    }
    return pictures;
}

// Each catalogue's blocks keep their own pictures whatever tab was shown in between: the section
// the designer had open comes back open with its blocks' own pictures, never the generic block
// picture nor the other catalogue's (the engine names both catalogues' pictures after the
// block's rank), however often the designer goes back and forth.
TEST_F(DesignPanelsOnDemo, EachCataloguesBlocksKeepTheirOwnPictures) {
    window_->PressStep(2);
    auto& browser = window_->Browser();
    ASSERT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
    // The section clicked and opened, as the designer does on a tab's first visit.
    auto openFirstSection = [&] {
        QTreeWidgetItem* section = Tree()->topLevelItem(0);
        browser.NodeClick(section);
        section->setExpanded(true);
        return SectionPictures(browser, section);
    };
    // The section as the tab shows it when the designer comes back to it.
    auto firstSection = [&] {
        EXPECT_TRUE(Tree()->topLevelItem(0)->isExpanded());
        return SectionPictures(browser, Tree()->topLevelItem(0));
    };
    const auto units = openFirstSection();
    ASSERT_GE(units.size(), 2u);
    browser.ElectroCatClick();
    ASSERT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO2"));
    const auto appliances = openFirstSection();
    ASSERT_GE(appliances.size(), 2u);
    const QImage generic = browser.Images()[4].toImage(); // the program's block picture
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        browser.CabinetsCatClick();
        ASSERT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
        const auto again = firstSection();
        ASSERT_EQ(again.size(), units.size());
        for (const auto& [caption, picture] : units) {
            EXPECT_FALSE(picture.isNull()) << caption.toStdString();
            EXPECT_TRUE(again.at(caption) == picture) << caption.toStdString();
            EXPECT_FALSE(again.at(caption) == generic) << caption.toStdString();
            for (const auto& [other, appliance] : appliances)
                EXPECT_FALSE(again.at(caption) == appliance)
                    << caption.toStdString() << " shows " << other.toStdString();
        }
        browser.ElectroCatClick();
        const auto appliancesAgain = firstSection();
        for (const auto& [caption, picture] : appliances)
            EXPECT_TRUE(appliancesAgain.at(caption) == picture) << caption.toStdString();
    }
}

} // namespace
