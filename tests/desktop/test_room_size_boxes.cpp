// The room step's size boxes: a room's length, width and wall height shown whole at the
// desktop's font, up to five digits, beside their unit.
#include "desktop/app/main_form.h"
#include "desktop/shell/control_text.h"
#include "desktop/shell/form.h"
#include "tests/desktop/support/form_fixture.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>

#include <gtest/gtest.h>

using dovrelia::MainForm;

namespace {

class RoomSizeBoxes : public dovreliatest::FormFixture {};

} // namespace

// Each box holds five digits at the form's own font size, without shrinking them; a value of
// five digits is shown as it is; the unit beside it and the next caption stand clear of it.
TEST_F(RoomSizeBoxes, HoldFiveDigitsAtTheFormsFont) {
    state_.lStep = 0;
    MainForm window(state_);
    window.LayOut(13650, 9510);
    const QFontMetrics design(dovrelia::FormFont());
    struct Case {
        const char* box;
        const char* unit;
        const char* value;
    } const cases[] = {{"TextAttr1Length", "UnitAttr1Length", "12000"},
                       {"TextAttr1Width", "UnitAttr1Width", "3000"},
                       {"TextAttr1Height", "UnitAttr1Height", "2500"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = qobject_cast<QLineEdit*>(window.Widget(QString::fromLatin1(c.box)));
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromLatin1(c.value));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.value)) << "the value is cut short";
        box->grab();
        dovrelia::ControlText text;
        ASSERT_TRUE(dovrelia::TextOfControl(box, &text));
        EXPECT_GE(text.room.width(), design.horizontalAdvance(QStringLiteral("99999")))
            << "five digits need " << design.horizontalAdvance(QStringLiteral("99999"))
            << " px at the form's font";
        // Shown at the form's font: nothing shrunk to fit.
        EXPECT_EQ(QFontInfo(box->font()).pixelSize(), dovrelia::kFormFontPixels);
        const QRect boxTwips = window.Twips(QString::fromLatin1(c.box));
        const QRect unitTwips = window.Twips(QString::fromLatin1(c.unit));
        EXPECT_GE(unitTwips.left(), boxTwips.right()) << "the unit stands on the box";
        EXPECT_LE(unitTwips.right(), window.Twips(QStringLiteral("Label6")).left());
    }
}
