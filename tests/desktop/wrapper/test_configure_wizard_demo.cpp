// The object panel's "Configurer..." on the demo installation through the real automation
// library and engine: a sloping ceiling placed in the room step runs its wizard, the sample
// plug-in, whose dialog opens inside the program and sizes the object.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/modal_window.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/plugins/wizard_registration.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int32_t kInfoDepth = 13;

using dovreliatest::OnModal;

class ConfigureOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
        if (HasFatalFailure()) return;
        ASSERT_EQ(state_.lStep, 0);
        auto& scene = client_.Scene();
        ASSERT_TRUE(client_.Catalog().FileLoad(state_.lSessionId, QStringLiteral("PIECE.CAT"),
                                               QStringLiteral("PIECE7")));
        // Placing the sloping ceiling runs its wizard once: that dialog is cancelled.
        OnModal([](QWidget* modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        object_ = scene.EditPlaceObjectPixel(state_.lSessionId, QStringLiteral("PIECE.CAT"),
                                             QStringLiteral("SP100"), 0, -1, -1, -1, 400, 300,
                                             300, 200, 0, -1, 0.0, 0, 0, 0);
        ASSERT_GE(object_, 0);
        scene.ObjectSelect(state_.lSessionId, object_, 0);
        ASSERT_EQ(scene.SelectionGetObjectsNb(state_.lSessionId), 1);
        window_->Attributes().Refresh();
    }
    void TearDown() override {
        DemoWindowFixture::TearDown();
        // The engine registered the wizard as it loaded it.
        pendixtest::ForgetWizardRegistration();
    }
    QString Depth() {
        return client_.Scene().ObjectGetInfo(state_.lSessionId, object_, kInfoDepth);
    }
    QPushButton* Configure() const {
        return qobject_cast<QPushButton*>(window_->Widget(QStringLiteral("ButtonConfig")));
    }

    int32_t object_ = -1;
};

// Ok writes the form's depth B into the object and the work space is drawn again; Cancel
// changes nothing.
TEST_F(ConfigureOnDemo, TheWizardSizesTheSelectedObjectInsideTheProgram) {
    ASSERT_NE(Configure(), nullptr);
    ASSERT_TRUE(window_->Shown(QStringLiteral("ButtonConfig")));
    EXPECT_EQ(Configure()->text(), QStringLiteral("Configurer..."));
    const QString depth = Depth();
    ASSERT_NE(depth, QStringLiteral("800"));
    const struct {
        const char* button;
        const char* depthAfter; // null: unchanged
    } cases[] = {{"Cancel", nullptr}, {"Ok", "800"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        QString title;
        bool modal = false;
        int left = -1;
        OnModal([&](QWidget* shown) {
            auto* form = qobject_cast<QDialog*>(shown);
            title = shown->windowTitle();
            modal = form && form->isModal();
            left = shown->frameGeometry().left();
            if (!form) {
                shown->close();
                return;
            }
            if (auto* b = form->findChild<QLineEdit*>(QStringLiteral("BValue")))
                b->setText(QStringLiteral("800"));
            if (auto* button = form->findChild<QPushButton*>(QLatin1String(c.button)))
                button->click();
            if (form->isVisible()) form->done(QDialog::Rejected);
        });
        state_.bModified = dovrelia::kFalse;
        Configure()->click();
        EXPECT_TRUE(modal);
        EXPECT_EQ(title, QStringLiteral("Assistant \"sous-pente\""));
        EXPECT_EQ(left % 8, 0) << left;
        EXPECT_EQ(Depth(), c.depthAfter ? QString::fromLatin1(c.depthAfter) : depth);
        // The view was drawn again after the wizard.
        EXPECT_EQ(state_.bModified, dovrelia::kTrue);
    }
}

} // namespace
