// Qt's own texts (the buttons of message boxes, the file, colour and print dialogs) in the
// session's language: the translations Qt ships for its libraries, found in Qt's translations
// folder, installed once the session language is known.
#pragma once

#include <QString>

namespace dovrelia {

// Qt's name of a dictionary language ("FRA" gives "fr", "ENG" "en", "CHT" "zh_TW"), in any
// letter case; empty for a language Qt has no name for.
QString QtLanguageName(const QString& dictionaryLanguage);

// Installs Qt's translations for that dictionary language in place of those installed before
// (none for English, whose texts Qt has built in). False when the language has no Qt
// translations here: Qt's texts then stay English.
bool InstallQtTranslations(const QString& dictionaryLanguage);

} // namespace dovrelia
