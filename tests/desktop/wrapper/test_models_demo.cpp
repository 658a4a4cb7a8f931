// The models step on the demo installation through the real automation library: each model of
// the kitchen catalogue in each of its front colours, drawn by the engine, and a picture click
// that sets the scene's kitchen model and front colour.
#include "desktop/app/main_form.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/list_items.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

class ModelsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
    }
    QListWidget* List() const {
        return qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("ModelsList")));
    }
    QListWidgetItem* ItemNamed(const QString& text) const {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == text) return List()->item(i);
        return nullptr;
    }
    void Mouse(QEvent::Type type, QPoint at) {
        QMouseEvent event(
            type, QPointF(at), QPointF(List()->viewport()->mapToGlobal(at)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(List()->viewport(), &event);
    }
    // The mean colour of a picture's middle half, where the cabinet's front shows.
    static QColor Middle(const QImage& picture) {
        const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2,
                           picture.height() / 2);
        long r = 0, g = 0, b = 0, n = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
    }
};

TEST_F(ModelsOnDemo, EachModelInEachFrontColour) {
    window_->PressStep(1);
    ASSERT_TRUE(window_->Shown(QStringLiteral("ModelsList")));
    const QStringList models = {QStringLiteral("Alba"), QStringLiteral("Rivoli"),
                                QStringLiteral("Sienne")};
    const QStringList fronts = {QStringLiteral("Blanc laqué"), QStringLiteral("Chêne naturel"),
                                QStringLiteral("Gris anthracite")};
    EXPECT_EQ(List()->count(), 9);
    ASSERT_EQ(window_->ModelsImages().size(), size_t(List()->count()));
    const int shown = List()->count() / 3;
    for (int m = 0; m < shown; ++m)
        for (int f = 0; f < 3; ++f) {
            const int i = 3 * m + f;
            EXPECT_EQ(List()->item(i)->text(), models[m] + QStringLiteral(" (") + fronts[f] + ')');
            EXPECT_EQ(dovrelia::ItemTag(List()->item(i)), QStringLiteral("%1-%2").arg(m).arg(f));
            EXPECT_EQ(window_->ModelsImages()[size_t(i)].size(), QSize(100, 87)) << i;
        }
    // Each picture is a door front in its colour, framed by the carcass with its handle: its
    // middle is the front colour (the demo's white lacquer, oak and anthracite), and the
    // picture is not one colour.
    const QColor colours[3] = {QColor(0xF4, 0xF4, 0xF4), QColor(0xC0, 0x8C, 0x5A),
                               QColor(0x50, 0x50, 0x50)};
    for (size_t i = 0; i < window_->ModelsImages().size(); ++i) {
        const QImage picture = window_->ModelsImages()[i].toImage();
        const QColor middle = Middle(picture);
        const QColor& front = colours[i % 3];
        EXPECT_NEAR(middle.red(), front.red(), 12) << i;
        EXPECT_NEAR(middle.green(), front.green(), 12) << i;
        EXPECT_NEAR(middle.blue(), front.blue(), 12) << i;
        bool uniform = true;
        for (int y = 0; y < picture.height() && uniform; ++y)
            for (int x = 0; x < picture.width() && uniform; ++x)
                uniform = picture.pixel(x, y) == picture.pixel(0, 0);
        EXPECT_FALSE(uniform) << i;
    }
}

TEST_F(ModelsOnDemo, APictureClickChoosesTheKitchenModelAndFrontColour) {
    auto& scene = client_.Scene();
    const int32_t id = state_.lSessionId;
    // The kitchen's generic, as a new project makes it when its own code has not.
    if (scene.GenericGetCatalogFileName(id, 1).isEmpty()) {
        ASSERT_TRUE(scene.SceneInsertGeneric(id, 1, state_.strCabinetsCatalog));
    }
    window_->PressStep(1);
    QListWidgetItem* item = ItemNamed(QStringLiteral("Rivoli (Chêne naturel)"));
    ASSERT_NE(item, nullptr);
    const QPoint at = List()->visualItemRect(item).center();
    Mouse(QEvent::MouseButtonPress, at);
    Mouse(QEvent::MouseButtonRelease, at);
    const QString config = scene.GenericGetFinishesConfig(id, 1);
    EXPECT_TRUE(config.section(QStringLiteral(";;"), 1).startsWith(QStringLiteral("1,1")))
        << config.toStdString();
    auto* model = qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("ComboAttr3Fin1")));
    EXPECT_EQ(model->currentText(), QStringLiteral("Rivoli"));
    EXPECT_EQ(state_.lModelRank, 1);
    EXPECT_EQ(state_.lFrontColourRank, 1);
    EXPECT_EQ(List()->currentItem(), item);
    EXPECT_TRUE(dovrelia::ItemGhosted(item));
}

} // namespace
