// What the window shows in each step on the demo installation through the real automation
// library, read back from a grab of the whole window: the view the engine last exported inside
// the work space (the room's plan, the placing step's plan and a wall's elevation, the 3D view),
// the models list with its pictures, and the estimate page of the article list.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/estimate.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/picture_counts.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/failing_flush.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QRegularExpression>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace {

using dovreliatest::Colours;
using dovreliatest::DarkPixels;

class GrabOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
    }
    // What the window shows inside a control's rectangle, from a grab of the whole window.
    QImage Grabbed(QWidget* control) {
        QApplication::processEvents();
        const QRect area(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
        return window_->grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    }
    QImage Exported(const char* file) const {
        return QImage(QDir(state_.sessionImageFolder).filePath(QLatin1String(file)))
            .convertToFormat(QImage::Format_RGB32);
    }
    // The view again without a selection, so that no overlay lies over the exported picture.
    void Unselect() {
        client_.Scene().ObjectSelect(state_.lSessionId, -1, 0);
        window_->WorkSpaceRefresh();
    }
    QCheckBox* Box(const char* name) {
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    // A work-space pixel over a wall of the view shown, searched from the middle upwards.
    std::optional<QPoint> WallPixel() {
        const int w = state_.iWorkSpaceWidth, h = state_.iWorkSpaceHeight;
        // Up from the middle, row by row across the width: a door or a dimension may lie over
        // the wall at any one column, whatever the framing.
        for (int y = h / 2; y > 0; --y)
            for (int x = 8; x < w; x += 8) {
                const int32_t id =
                    client_.Scene().GetPointedObject(state_.lSessionId, w, h, x, y, -1);
                if (id >= 0 && client_.Scene()
                                       .ObjectGetInfo(state_.lSessionId, id, dovrelia::kInfoType)
                                       .trimmed()
                                       .toInt() == dovrelia::kTypeWall)
                    return QPoint(x, y);
            }
        return std::nullopt;
    }
    void PlaceBaseUnit() {
        QTreeWidgetItem* block = TreeBlock(QStringLiteral("Meuble bas 1 porte"));
        ASSERT_NE(block, nullptr);
        window_->Browser().NodeClick(block);
        DropFromPreview(QPoint(320, 120));
    }
    // The estimate's kitchen: the base unit, and the two-door base unit beside it.
    void PlaceTwoUnits() {
        window_->StepButton(2)->click();
        ASSERT_NO_FATAL_FAILURE(PlaceBaseUnit());
        QTreeWidgetItem* block = TreeBlock(QStringLiteral("Meuble bas 2 portes"));
        ASSERT_NE(block, nullptr);
        window_->Browser().NodeClick(block);
        DropFromPreview(QPoint(520, 120));
    }
    // An amount as the page writes it ("1 234,56").
    static double Number(QString text) {
        return text.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    }
    // The amounts of the page in bold: the lines' totals, then the page's total.
    static std::vector<double> BoldAmounts(const QString& page) {
        static const QRegularExpression amount(
            QStringLiteral("<b>(-?[0-9]+,[0-9][0-9])( \u20AC)?</b>"));
        std::vector<double> out;
        for (const auto& m : amount.globalMatch(page))
            out.push_back(Number(m.captured(1)));
        return out;
    }
    // The discount line's amount, the last of a table row.
    static QRegularExpressionMatch DiscountLine(const QString& page) {
        static const QRegularExpression discount(
            QStringLiteral(">(-?[0-9]+,[0-9][0-9]) \u20AC</td></tr>"));
        return discount.match(page);
    }
};

// The room with its back wall, a base unit against it: each step's grab shows, inside the work
// space, exactly the picture the engine last wrote, and that picture holds a drawing.
TEST_F(GrabOnDemo, TheWorkSpaceShowsTheExportedViewInEachStep) {
    Box("CBTop")->setChecked(true);
    Box("CBLeft")->setChecked(true);
    Unselect();
    QImage shown = Grabbed(window_->WorkSpace());
    EXPECT_EQ(shown, Exported("PLAN.BMP")) << "room step";
    EXPECT_GT(Colours(shown), 2);

    window_->StepButton(2)->click();
    ASSERT_EQ(state_.lStep, 2);
    PlaceBaseUnit();
    // The unit and the worktop laid over it.
    ASSERT_EQ(client_.Scene().HeadingGetParentsNb(state_.lSessionId, 0, 1), 2);
    Unselect();
    shown = Grabbed(window_->WorkSpace());
    EXPECT_EQ(shown, Exported("PLAN.BMP")) << "placing step, plan";
    EXPECT_GT(Colours(shown), 2);

    // A click on the back wall shows its elevation.
    const std::optional<QPoint> wall = WallPixel();
    ASSERT_TRUE(wall.has_value());
    QWidget* work = window_->WorkSpace();
    Send(work, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(*wall));
    Send(work, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(*wall));
    ASSERT_TRUE(state_.bElevation);
    Unselect();
    const QImage elevation = Grabbed(window_->WorkSpace());
    EXPECT_EQ(elevation, Exported("PLAN.BMP")) << "placing step, elevation";
    EXPECT_GT(Colours(elevation), 2);
    EXPECT_NE(elevation, shown);

    window_->StepButton(3)->click();
    ASSERT_EQ(state_.lStep, 3);
    Unselect();
    shown = Grabbed(window_->WorkSpace());
    EXPECT_EQ(shown, Exported("PERS.JPG")) << "3D step";
    EXPECT_GT(Colours(shown), 2);
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

// The models step: the list of the models in their front colours where the work space was,
// each item its picture and its caption. The engine draws the demo's model pictures blank
// (white), so the picture shows in the current item's highlight, the size of the picture.
TEST_F(GrabOnDemo, TheModelsStepShowsTheListWithItsPictures) {
    window_->StepButton(1)->click();
    ASSERT_EQ(state_.lStep, 1);
    auto* list = qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("ModelsList")));
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->count(), 1);
    ASSERT_EQ(window_->ModelsImages().size(), size_t(list->count()));
    EXPECT_FALSE(window_->WorkSpace()->isVisible());
    const QImage shown = Grabbed(list);
    auto itemShown = [&](int row) {
        const QRect item = list->visualItemRect(list->item(row))
                               .translated(list->viewport()->mapTo(list, QPoint(0, 0)));
        return shown.copy(item);
    };
    const QSize picture = window_->ModelsImages()[0].size();
    ASSERT_FALSE(picture.isEmpty());
    const QImage current = itemShown(list->currentRow() < 0 ? 0 : list->currentRow());
    int painted = 0;
    for (int y = 0; y < current.height(); ++y)
        for (int x = 0; x < current.width(); ++x)
            painted += (current.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GE(painted, picture.width() * picture.height()) << "the current item's picture";
    const int other = list->currentRow() == 0 ? 1 : 0;
    EXPECT_GT(DarkPixels(itemShown(other)), 20) << "a caption";
    EXPECT_GE(itemShown(other).height(), picture.height()) << "room for the picture";
}

// The article list: the estimate page, its texts dark on the page inside the Estimate control.
// It needs the estimate's own page builder (GenerateEstimate) and fails without it.
TEST_F(GrabOnDemo, TheArticleListShowsTheEstimatePage) {
    window_->StepButton(2)->click();
    PlaceBaseUnit();
    window_->StepButton(4)->click();
    ASSERT_EQ(state_.lStep, 4);
    dovrelia::HtmlLabel* estimate = window_->Estimate();
    ASSERT_TRUE(estimate->isVisible());
    EXPECT_FALSE(window_->WorkSpace()->isVisible());
    EXPECT_FALSE(estimate->DocumentHTML().isEmpty());
    const QImage shown = Grabbed(estimate);
    EXPECT_GT(DarkPixels(shown), 500) << "the titles, the row and the totals";
    EXPECT_GT(Colours(shown), 10) << "the logo, the row's picture and colours";
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

// The demo kitchen's page as the customer reads it: the lines' totals add up, with the
// discount line, to the page's total, which is the engine's net total with VAT; the prices'
// validity date follows its words.
TEST_F(GrabOnDemo, TheEstimatePageAddsUpToTheCustomersTotal) {
    ASSERT_NO_FATAL_FAILURE(PlaceTwoUnits());
    window_->StepButton(4)->click();
    ASSERT_EQ(state_.lStep, 4);
    const QString page = window_->Estimate()->DocumentHTML();
    EXPECT_TRUE(page.contains(QStringLiteral("Prix valables jusqu'au 31/12/2027")))
        << page.toStdString();
    const std::vector<double> bold = BoldAmounts(page);
    ASSERT_GE(bold.size(), 3u) << page.toStdString();
    const QRegularExpressionMatch off = DiscountLine(page);
    ASSERT_TRUE(off.hasMatch()) << page.toStdString();
    double lines = 0;
    for (size_t i = 0; i + 1 < bold.size(); ++i)
        lines += bold[i];
    EXPECT_NEAR(lines + Number(off.captured(1)), bold.back(), 0.001);
    const QString net = client_.Scene().SceneGetKeywordInfo(
        state_.lSessionId, QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)"));
    EXPECT_NEAR(Number(net), bold.back(), 0.001) << net.toStdString();
}

// The estimate's entry pictures, the work space's view and the selected unit's picture are the
// window's own throwaway pictures, drawn again whenever shown and gone with the session: written
// whole but never flushed, they are there on a disk whose flushes fail, where the project, which
// the designer keeps, is still flushed and so not saved.
TEST_F(GrabOnDemo, ThrowawayPicturesNeedNoFlushButTheProjectDoes) {
    ASSERT_NO_FATAL_FAILURE(PlaceTwoUnits());
    const QDir images(state_.sessionImageFolder);
    for (const QString& name : images.entryList({QStringLiteral("*.JPG")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(images.filePath(name)));
    auto& scene = client_.Scene();
    const int32_t entries = scene.HeadingGetParentsNb(state_.lSessionId, 0, 1);
    ASSERT_GE(entries, 2);
    {
        testsupport::FailingFlush disk(platform::FlushStage::File, EIO);
        window_->StepButton(4)->click();
        ASSERT_EQ(state_.lStep, 4);
        for (int32_t u = 1; u <= entries; ++u) {
            const QString file =
                QString::number(scene.HeadingGetParentId(state_.lSessionId, 0, 1, u)) +
                QStringLiteral(".JPG");
            SCOPED_TRACE(file.toStdString());
            const QImage picture(images.filePath(file));
            ASSERT_FALSE(picture.isNull());
            EXPECT_GT(Colours(picture), 2) << "the entry drawn";
            // As the page asks for it.
            const QImage shown = dovrelia::LoadEstimatePicture(
                state_, QStringLiteral("Images\\%1\\%2").arg(state_.strSessionFolder, file));
            EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                      picture.convertToFormat(QImage::Format_RGB32))
                << "what the page shows";
        }
        window_->StepButton(3)->click();
        ASSERT_EQ(state_.lStep, 3);
        Unselect();
        EXPECT_FALSE(Exported("PERS.JPG").isNull());
        EXPECT_EQ(Grabbed(window_->WorkSpace()), Exported("PERS.JPG")) << "the 3D view shown";
        EXPECT_EQ(disk.Failed(), 0) << "no throwaway picture flushed";

        prompts_.QueueAnswer(dovrelia::Answer::Ok);
        EXPECT_FALSE(
            window_->SaveScene(QString::fromStdString(user_) + QStringLiteral("/kitchen.scn")));
        EXPECT_GE(disk.Failed(), 1) << "the project flushed";
        EXPECT_FALSE(
            QFileInfo::exists(QString::fromStdString(user_) + QStringLiteral("/kitchen.scn")));
    }
    const QStringList told = prompts_.Lines();
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("Enregistrement impossible")))
        << told[0].toStdString();
}

// A heading discount and a scene discount set through the automation class, before anything is
// placed or after the units are, are held by the heading and the scene: every line of the page
// keeps its price, the discount line reads both discounts once, and the lines with it add up to
// the page's total, the engine's net total with VAT, to the cent.
class DiscountOnDemo : public GrabOnDemo {
  protected:
    void Check(bool placedFirst) {
        auto bold = [&] { return BoldAmounts(window_->Estimate()->DocumentHTML()); };
        std::vector<double> before;
        if (placedFirst) {
            ASSERT_NO_FATAL_FAILURE(PlaceTwoUnits());
            window_->StepButton(4)->click();
            before = bold();
            ASSERT_GE(before.size(), 3u);
        }

        QString error;
        std::unique_ptr<dovrelia::LateBound> scene =
            client_.CreateObject(QStringLiteral("Orvantis.Scene"), &error);
        ASSERT_TRUE(scene) << error.toStdString();
        const struct {
            int32_t heading;
            const char* value;
            int32_t type;
        } discounts[] = {{0, "10", 0}, {-1, "50", 1}}; // 10 % off the units, 50 off the whole
        for (const auto& d : discounts) {
            std::vector<dovrelia::Value> args{state_.lSessionId, d.heading,
                                              QString::fromLatin1(d.value), d.type};
            const std::optional<dovrelia::Value> done =
                scene->Call(QStringLiteral("HeadingSetInfo"), args, dovrelia::ValueKind::Bool);
            ASSERT_TRUE(done && std::get<bool>(*done)) << d.heading;
        }
        if (!placedFirst) {
            ASSERT_NO_FATAL_FAILURE(PlaceTwoUnits());
        }
        window_->StepButton(2)->click();
        window_->StepButton(4)->click();
        const QString page = window_->Estimate()->DocumentHTML();
        const std::vector<double> after = bold();
        ASSERT_GE(after.size(), 3u) << page.toStdString();
        if (placedFirst) {
            ASSERT_EQ(after.size(), before.size()) << page.toStdString();
            for (size_t i = 0; i + 1 < after.size(); ++i)
                EXPECT_EQ(after[i], before[i]) << "line " << i << " keeps its price";
        }
        double lines = 0;
        for (size_t i = 0; i + 1 < after.size(); ++i)
            lines += after[i];
        auto keyword = [&](const char* text) {
            return Number(client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                              QString::fromLatin1(text)));
        };
        const double units = keyword("@Heading.TotalSellingPriceVATIncl(1,1,2)");
        ASSERT_GT(units, 0);
        const QRegularExpressionMatch off = DiscountLine(page);
        ASSERT_TRUE(off.hasMatch()) << page.toStdString();
        const double discount = -Number(off.captured(1));
        // 10 % of the units and 50 with its VAT, once: less than a quarter of VAT on the 50.
        EXPECT_GE(discount, units * 0.1 + 50 - 0.011) << page.toStdString();
        EXPECT_LE(discount, units * 0.1 + 50 * 1.25 + 0.011) << page.toStdString();
        EXPECT_NEAR(discount,
                    keyword("@Scene.TotalSellingPriceVATIncl(2)") -
                        keyword("@Scene.NetTotalSellingPriceVATIncl(2)"),
                    0.001);
        EXPECT_NEAR(lines - discount, after.back(), 0.001);
        EXPECT_NEAR(keyword("@Scene.NetTotalSellingPriceVATIncl(2)"), after.back(), 0.001);
    }
};

TEST_F(DiscountOnDemo, SetOnTheUnitsPlaced) {
    Check(true);
}

TEST_F(DiscountOnDemo, SetBeforeAnythingIsPlaced) {
    Check(false);
}

} // namespace
