// The form translation: every text of a form's controls passed through the session
// dictionary into the current language, and recorded as a key first when the current language
// is the dictionary's key language; then the dictionary is saved to the per-user folder.
#pragma once

#include <QString>

#include <cstdint>

namespace dovrelia {

class Form;
struct DesktopState;

// Translates the form's controls (Form::Controls, in order) and sets their appearance from
// [Application] Appearance; every failing step is skipped. Ends with Dico.FileSave.
void TranslateForm(Form& form);

// The per-user dictionary's path (<user folder>/DOVDICO.LNG), where translations are saved.
QString UserDictionaryPath(const DesktopState& state);

// A text shown by code (message boxes, captions): Dico.GetStringFromKey in strLanguage.
QString Translate(DesktopState& state, const QString& french);

int32_t MinLong(int32_t a, int32_t b);
int32_t MaxLong(int32_t a, int32_t b);

} // namespace dovrelia
