// The selected-object panel on the demo installation through the real automation library: a
// base unit placed in the placing step shows its name, dimensions and picture; an edit typed in
// a box and confirmed changes the object as one undoable step.
#include "desktop/app/main_form.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/picture_counts.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using dovreliatest::Colours;
using dovrelia::kInfoDimX;
using dovrelia::kInfoDimY;
using dovrelia::kInfoName;
using dovrelia::kInfoPosZ;
using dovrelia::MainForm;

constexpr int32_t kInfoDimZ = 14;
constexpr int32_t kInfoIsDimXVar = 15;

class AttributePanelsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        OpenActive();
    }
    QLineEdit* Box(const char* name) {
        return qobject_cast<QLineEdit*>(window_->Widget(QString::fromLatin1(name)));
    }
};

TEST_F(AttributePanelsOnDemo, PlacedBaseUnitShowsItselfAndTakesAnEditUndoably) {
    window_->PressStep(2);
    const int32_t unit = PlaceBlock(QStringLiteral("Meuble bas 1 porte"));
    ASSERT_GE(unit, 0);

    // The drop refreshed the panels: the object panel, named after the unit.
    EXPECT_TRUE(window_->Shown(QStringLiteral("Attributs2Title")));
    EXPECT_FALSE(window_->Shown(QStringLiteral("Attributs3Title")));
    const QString name = Info(unit, kInfoName);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(qobject_cast<QLabel*>(window_->Widget(QStringLiteral("Attributs2Title")))->text(),
              QStringLiteral("Caractéristiques de l'objet sélectionné : ") + name);
    EXPECT_EQ(Box("TextAttr2Width")->text(), Info(unit, kInfoDimX));
    EXPECT_EQ(Box("TextAttr2Depth")->text(), Info(unit, kInfoDimY));
    EXPECT_EQ(Box("TextAttr2Height")->text(), Info(unit, kInfoDimZ));
    EXPECT_FALSE(Box("TextAttr2Width")->text().isEmpty());
    // The catalogue gives the unit fixed widths: the engine says so and the box is off.
    EXPECT_EQ(Info(unit, kInfoIsDimXVar), QStringLiteral("0"));
    EXPECT_FALSE(Box("TextAttr2Width")->isEnabled());

    // The picture is the unit drawn by the engine at the box's size, closed.
    auto* picture =
        qobject_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("PictAttr2")));
    EXPECT_TRUE(window_->Shown(QStringLiteral("PictAttr2")));
    EXPECT_EQ(picture->Picture().size(), QSize(103, 95));
    EXPECT_GT(Colours(picture->Picture()), 2);
    EXPECT_EQ(picture->toolTip(), QStringLiteral("Ouvrir"));

    // Its altitude typed and confirmed: one change, which one Undo takes back.
    const QString altitude = Info(unit, kInfoPosZ);
    ASSERT_EQ(Box("TextAttr2Alt")->text(), altitude);
    QLineEdit* box = Box("TextAttr2Alt");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("150"));
    EXPECT_EQ(Info(unit, kInfoPosZ), altitude);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(Info(unit, kInfoPosZ), QStringLiteral("150"));
    window_->Edit().Undo();
    EXPECT_EQ(Info(unit, kInfoPosZ), altitude);
    // The undo's refresh shows the object's value again.
    EXPECT_EQ(Box("TextAttr2Alt")->text(), altitude);
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
