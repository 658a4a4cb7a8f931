// The sloping ceiling of the demo configured through the engine's object wizard call: the
// engine loads the plug-in from its own folder and the plug-in's dialog edits the live scene.
#include "desktop/app/qt_ui_backend.h"
#include "tests/plugins/pendix_engine_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace pendixtest {
namespace {

struct Seen {
    bool dialog = false;
    QString title;
    int left = -1;
    QString depth;
};

TEST_F(EngineWizard, PlacingTheSlopeRunsItsWizard) {
    EXPECT_EQ(placingShowed_, QStringLiteral("Assistant \"sous-pente\""));
    EXPECT_EQ(Info(kInfoDepth), QStringLiteral("600")) << "cancelled: as the catalogue gives it";
    // The wizard sets all three sizes: the block leaves them free.
    for (const int32_t variable : {kInfoWidthVariable, kInfoDepthVariable, kInfoHeightVariable})
        EXPECT_EQ(Info(variable), QStringLiteral("1")) << variable;
}

TEST_F(EngineWizard, TheWizardEditsTheSelectedSlopeThroughItsDialog) {
    const QString depth = Info(kInfoDepth);
    const QString height = Info(kInfoHeight);
    const QString altitude = Info(kInfoAltitude);
    ASSERT_FALSE(depth.isEmpty());
    ASSERT_NE(altitude, QStringLiteral("2500"));
    const struct {
        const char* name;
        const char* button;
        const char* altitudeAfter; // null: unchanged
        const char* depthAfter;    // null: unchanged
    } cases[] = {{"Cancel", "Cancel", nullptr, nullptr}, {"B 800 and Ok", "Ok", "2500", "800"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        OnModal([&](QWidget* modal) {
            auto* form = qobject_cast<QDialog*>(modal);
            seen.dialog = form && form->isModal();
            seen.title = modal->windowTitle();
            seen.left = modal->frameGeometry().left();
            if (!form) {
                modal->close();
                return;
            }
            auto* b = form->findChild<QLineEdit*>(QStringLiteral("BValue"));
            seen.depth = b ? b->text() : QString();
            if (b) b->setText(QStringLiteral("800"));
            if (auto* button = form->findChild<QPushButton*>(QLatin1String(c.button)))
                button->click();
            if (form->isVisible()) form->done(QDialog::Rejected);
        });
        EXPECT_TRUE(client_.Scene().ObjectWizard(id_, object_));
        EXPECT_TRUE(seen.dialog);
        EXPECT_EQ(seen.title, QStringLiteral("Assistant \"sous-pente\""));
        EXPECT_GE(seen.left, 0);
        EXPECT_EQ(seen.left % 8, 0) << seen.left;
        EXPECT_EQ(seen.depth, depth);
        // Ok writes the wall height H as the altitude and B as the depth; the height H - A
        // is what it was, A and H being untouched.
        EXPECT_EQ(Info(kInfoAltitude),
                  c.altitudeAfter ? QString::fromLatin1(c.altitudeAfter) : altitude);
        EXPECT_EQ(Info(kInfoDepth), c.depthAfter ? QString::fromLatin1(c.depthAfter) : depth);
        EXPECT_EQ(Info(kInfoHeight), height);
    }
}

TEST_F(EngineWizard, WithoutTheAllowedEntryTheEnginesRefusalShowsAndNothingChanges) {
    dovrelia::QtUiBackend backend;
    platform::ui::SetBackend(&backend);
    const QString depth = Info(kInfoDepth);
    WithoutAllowedWizard refused(ini_);
    bool dialog = false;
    QString text;
    OnModal([&](QWidget* modal) {
        dialog = qobject_cast<QMessageBox*>(modal) == nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) text = box->text();
        modal->close();
    });
    EXPECT_FALSE(client_.Scene().ObjectWizard(id_, object_));
    platform::ui::SetBackend(nullptr);
    EXPECT_FALSE(dialog);
    EXPECT_TRUE(text.contains(QStringLiteral("pendix"), Qt::CaseInsensitive)) << text.toStdString();
    EXPECT_EQ(Info(kInfoDepth), depth);
}

} // namespace
} // namespace pendixtest
