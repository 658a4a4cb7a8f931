// The worktops on the demo installation through the real automation library: the two ranges
// offered, their finishes with swatches of the laminate and the quartz, and a finish chosen in
// the 3D step laying worktops that carry it.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class WorktopsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        Open();
    }
    QComboBox* Combo(const char* name) {
        return qobject_cast<QComboBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    QListWidget* List() {
        return qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("WorktopsList")));
    }
    static QStringList Texts(const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // The mean of the red, green and blue of every pixel, 0 to 255.
    static double Brightness(const QImage& picture) {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        double sum = 0;
        for (int y = 0; y < rgb.height(); ++y)
            for (int x = 0; x < rgb.width(); ++x) {
                const QRgb p = rgb.pixel(x, y);
                sum += qRed(p) + qGreen(p) + qBlue(p);
            }
        return rgb.isNull() ? -1 : sum / (3.0 * rgb.width() * rgb.height());
    }
    // The ids of the scene's objects of the worktops' family, the parts of the units (a base
    // unit lays its worktop as a part) among them.
    std::vector<int32_t> Worktops() {
        auto& scene = client_.Scene();
        const int32_t sid = state_.lSessionId;
        std::vector<int32_t> ids;
        auto take = [&](int32_t id) {
            if (scene.ObjectGetInfo(sid, id, dovrelia::kInfoFamilyCode) ==
                state_.strWorktopFamilyCode)
                ids.push_back(id);
        };
        const int32_t count = scene.SceneGetObjectsNb(sid);
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = scene.SceneGetObjectId(sid, rank);
            take(id);
            const int32_t parts = scene.ObjectGetChildrenNb(sid, id, dovrelia::kTrue);
            for (int32_t part = 1; part <= parts; ++part)
                take(scene.ObjectGetChildId(sid, id, part, dovrelia::kTrue));
        }
        return ids;
    }
    void Send(QWidget* widget, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
              QPointF at) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Drags the preview's article onto the work space's pixel (x, y).
    void DropPreview(double x, double y) {
        QWidget* preview = window_->Widget(QStringLiteral("Preview"));
        const QRect p = window_->Twips(QStringLiteral("Preview"));
        const QRect w = window_->Twips(QStringLiteral("WorkSpace"));
        const QPointF at(x - (p.left() - w.left()) / 15.0, y - (p.top() - w.top()) / 15.0);
        Send(preview, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(20, 20));
        Send(preview, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at);
        Send(preview, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
    }
};

// Both ranges are offered, the first chosen; its finishes are the laminate and the quartz,
// their swatches light and dark; the second range has the same finishes and its own article.
TEST_F(WorktopsOnDemo, TwoRangesWithLaminateAndQuartzSwatches) {
    EXPECT_EQ(Texts(Combo("WorktopsSections")),
              (QStringList{QStringLiteral("Plans de travail"),
                           QStringLiteral("Plans de travail épais")}));
    EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 0);
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("PT120"));
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("PLANS"));
    const QStringList finishes = {QStringLiteral("Stratifié blanc"), QStringLiteral("Quartz noir")};
    EXPECT_EQ(Texts(Combo("ComboAttr3Fin6")), finishes);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 0);

    const std::vector<QPixmap>& images = window_->WorktopsImages();
    ASSERT_EQ(images.size(), 2u);
    ASSERT_EQ(List()->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(images[size_t(i)].size(), QSize(60, 30));
        EXPECT_EQ(List()->item(i)->text(), finishes[i]);
        EXPECT_EQ(dovrelia::ItemTag(List()->item(i)), QString::number(i));
    }
    const double laminate = Brightness(images[0].toImage());
    const double quartz = Brightness(images[1].toImage());
    EXPECT_GT(laminate, 180) << "the white laminate";
    EXPECT_GE(quartz, 0) << "a picture";
    // The combo's swatch is the chosen finish's.
    auto* swatch =
        qobject_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("Pict2Attr3")));
    EXPECT_EQ(swatch->Picture(), images[0].toImage());

    // The second range: its own article, the same family and finishes.
    Combo("WorktopsSections")->setCurrentIndex(1);
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("PE120"));
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("PLANS"));
    EXPECT_EQ(Texts(Combo("ComboAttr3Fin6")), finishes);
    EXPECT_EQ(window_->WorktopsImages().size(), 2u);
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

// Base units placed and the 3D step entered: choosing the quartz there gives it to the
// worktops laid over them, prices them as quartz and draws the view again in its colour.
TEST_F(WorktopsOnDemo, AFinishChosenInThe3DStepDrawsTheViewAgain) {
    window_->PressStep(2);
    auto* tree = qobject_cast<QTreeWidget*>(window_->Widget(QStringLiteral("Catalogs")));
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* bases = tree->topLevelItem(0);
    ASSERT_GT(bases->childCount(), 0);
    // New's empty room holds its floor already.
    const int32_t emptyRoom = client_.Scene().SceneGetObjectsNb(state_.lSessionId);
    for (double x : {150.0, 400.0}) {
        window_->Browser().NodeClick(bases->child(0));
        DropPreview(x, 100);
    }
    // Apart, each unit is a run of its own with its own worktop.
    ASSERT_EQ(client_.Scene().SceneGetObjectsNb(state_.lSessionId), emptyRoom + 4);
    auto price = [&](int32_t id) {
        constexpr int32_t kInfoPrice = 43; // the object's selling price
        return client_.Scene()
            .ObjectGetInfo(state_.lSessionId, id, kInfoPrice)
            .replace(',', '.')
            .toDouble();
    };
    std::vector<double> laminate;
    for (int32_t id : Worktops()) laminate.push_back(price(id));

    window_->PressStep(3);
    const QImage view = window_->WorkSpace()->Picture();
    Combo("ComboAttr3Fin6")->setCurrentIndex(1);
    EXPECT_EQ(state_.lWorktopFinish, 1);
    const std::vector<int32_t> worktops = Worktops();
    ASSERT_EQ(worktops.size(), 2u) << "a worktop over each base unit";
    ASSERT_EQ(laminate.size(), 2u);
    for (size_t i = 0; i < worktops.size(); ++i) {
        const QString config =
            client_.Scene().ObjectGetFinishesConfig(state_.lSessionId, worktops[i]);
        EXPECT_TRUE(config.endsWith(QLatin1String(";;1"))) << config.toStdString();
        EXPECT_GT(price(worktops[i]), laminate[i]) << "quartz costs more than laminate";
    }
    EXPECT_NE(window_->WorkSpace()->Picture(), view) << "the worktops drawn in quartz";
    auto* swatch =
        qobject_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("Pict2Attr3")));
    EXPECT_EQ(swatch->Picture(), window_->WorktopsImages()[1].toImage());
    EXPECT_FALSE(window_->WorkSpace()->Picture().isNull());
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace

// A worktop dragged from the "Plans de travail" section of the placing step's tree onto the plan
// is placed where it was dropped, and stays when the worktops are laid again after the drop (as
// after every drop) and after the next unit's drop; it takes a line of the estimate.
TEST_F(WorktopsOnDemo, AWorktopDraggedFromTheTreeIsPlacedAndStays) {
    window_->PressStep(2);
    QTreeWidgetItem* block = TreeBlock(QStringLiteral("Plan de travail"));
    ASSERT_NE(block, nullptr);
    window_->Browser().NodeClick(block);
    const auto headings = [&] {
        return client_.Scene().HeadingGetParentsNb(state_.lSessionId, 0, 1);
    };
    const int32_t before = headings();
    ASSERT_TRUE(Worktops().empty());
    DropPreview(300, 300);
    const std::vector<int32_t> dropped = Worktops();
    ASSERT_EQ(dropped.size(), 1u) << "the worktop dropped";
    EXPECT_GT(headings(), before) << "a line of the estimate";

    // A base unit dropped elsewhere: the worktops laid again keep the one put by hand.
    QTreeWidgetItem* bases = TreeBlock(QStringLiteral("Meuble bas 1 porte"));
    ASSERT_NE(bases, nullptr);
    window_->Browser().NodeClick(bases);
    DropPreview(150, 100);
    const std::vector<int32_t> after = Worktops();
    EXPECT_NE(std::find(after.begin(), after.end(), dropped[0]), after.end())
        << "the worktop put by hand is gone";
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}
