// Qt's own texts in the session's language: the buttons of a question, the file and colour
// dialogs are French in a French session and English in an English one.
#include "desktop/app/qt_translations.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using dovrelia::InstallQtTranslations;

// Takes out the mnemonic markers, so "&Oui" compares as "Oui". It works on a copy because remove()
// changes the string in place.
QString Shown(const QString& caption) {
    QString out = caption;
    return out.remove(QLatin1Char('&'));
}

// The box is never shown: its buttons have their texts once it is built, in the language installed
// at that moment, so install the translation first. The result is in the order Yes, No, Cancel,
// however the platform lays the buttons out.
QStringList QuestionButtons() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Dovrelia"),
                    QStringLiteral("Voulez-vous enregistrer la scène en cours ?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return {Shown(box.button(QMessageBox::Yes)->text()), Shown(box.button(QMessageBox::No)->text()),
            Shown(box.button(QMessageBox::Cancel)->text())};
}

// The texts of a dialog's buttons and labels, as the dialog shows them.
QStringList DialogTexts(QDialog& dialog) {
    QStringList texts;
    // The search goes through all nested children, hidden ones included. Buttons with only an icon
    // have no text and are left out.
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty()) texts << Shown(button->text());
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty()) texts << Shown(label->text());
    return texts;
}

// The session's language for Qt, English (Qt's own) again at the end.
class QtTranslations : public ::testing::Test {
  protected:
    // Translators belong to the whole application, so a language left installed would reach later
    // tests. This runs even when an assertion ended the test early.
    void TearDown() override { InstallQtTranslations(QStringLiteral("ENG")); }
};

// The lower-case "eng" is accepted as well. An unknown code gives an empty name, and installing it
// reports false.
TEST_F(QtTranslations, DictionaryLanguagesHaveQtsNames) {
    EXPECT_EQ(dovrelia::QtLanguageName(QStringLiteral("FRA")), QStringLiteral("fr"));
    EXPECT_EQ(dovrelia::QtLanguageName(QStringLiteral("eng")), QStringLiteral("en"));
    EXPECT_EQ(dovrelia::QtLanguageName(QStringLiteral("HUN")), QStringLiteral("hu"));
    EXPECT_EQ(dovrelia::QtLanguageName(QStringLiteral("CHT")), QStringLiteral("zh_TW"));
    EXPECT_EQ(dovrelia::QtLanguageName(QStringLiteral("XYZ")), QString());
    EXPECT_FALSE(InstallQtTranslations(QStringLiteral("XYZ")));
}

TEST_F(QtTranslations, AFrenchSessionAsksInFrench) {
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("FRA")));
    EXPECT_EQ(QuestionButtons(),
              (QStringList{QStringLiteral("Oui"), QStringLiteral("Non"), QStringLiteral("Annuler")}));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFileDialog open(nullptr, QStringLiteral("Ouvrir"), folder.path());
    // Needed for DialogTexts, which can only read Qt widgets; a native dialog has none to find.
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    EXPECT_EQ(open.windowTitle(), QStringLiteral("Ouvrir"));
    const QStringList texts = DialogTexts(open);
    // The title passed in above is also "Ouvrir", but DialogTexts doesn't read window titles, so a
    // match comes from a button or a label.
    EXPECT_TRUE(texts.contains(QStringLiteral("Ouvrir"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Annuler"))) << texts.join('|').toStdString();
    // contains() compares whole entries, so the labels are listed with their colons.
    for (const char* english : {"Open", "Cancel", "Look in:", "File name:", "Files of type:"})
        EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;

    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    const QStringList colourTexts = DialogTexts(colour);
    EXPECT_TRUE(colourTexts.contains(QStringLiteral("Annuler"))) << colourTexts.join('|').toStdString();
    EXPECT_FALSE(colourTexts.contains(QStringLiteral("Cancel")));
}

TEST_F(QtTranslations, AnEnglishSessionAsksInEnglishAfterAFrenchOne) {
    // French goes in first, so the English texts below show that the second install really
    // replaced it.
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("FRA")));
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("ENG")));
    EXPECT_EQ(QuestionButtons(),
              (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}));
}

} // namespace
