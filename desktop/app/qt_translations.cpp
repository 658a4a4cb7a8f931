/*
 * Puts Qt's own texts into the language of the dictionary. The language code is mapped to the
 * ending of a qtbase_ file name, and that file is loaded from Qt's translations folder. At most
 * one translator is held, and the former one goes before the new language is looked up, so a
 * failed call leaves none installed here.
 */
#include "desktop/app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <utility>

namespace dovrelia {

namespace {

// The dictionary's languages, by their codes and their abbreviations.
constexpr std::pair<const char*, const char*> kLanguages[] = {
    {"FRA", "fr"},    {"ENG", "en"}, {"ENA", "en"}, {"USA", "en"}, {"ENU", "en"},
    {"DEU", "de"},    {"NLD", "nl"}, {"ITA", "it"}, {"ESP", "es"}, {"ESX", "es"},
    {"SVE", "sv"},    {"NOR", "nn"}, {"CZE", "cs"}, {"CSY", "cs"}, {"POL", "pl"},
    {"PLK", "pl"},    {"DEN", "da"}, {"DAN", "da"}, {"FIN", "fi"}, {"POR", "pt_BR"},
    {"PTG", "pt_BR"}, {"GRE", "el"}, {"ELL", "el"}, {"CHT", "zh_TW"}, {"CHS", "zh_CN"},
    {"TRK", "tr"},    {"LIT", "lt"}, {"LTH", "lt"}, {"RUS", "ru"}, {"HEB", "he"},
    {"HUN", "hu"},    {"SKY", "sk"}, {"ROM", "ro"}, {"LVI", "lv"}, {"SRL", "sr"},
};

// The translator in use, owned here and removed from the application before another one.
std::unique_ptr<QTranslator>& Installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

QString QtLanguageName(const QString& dictionaryLanguage) {
    // Trimmed and upper-cased to match the table: " fra " finds "FRA" and gives "fr".
    const QString code = dictionaryLanguage.trimmed().toUpper();
    for (const auto& [dictionary, qt] : kLanguages)
        if (code == QLatin1String(dictionary)) return QString::fromLatin1(qt);
    return QString();
}

bool InstallQtTranslations(const QString& dictionaryLanguage) {
    std::unique_ptr<QTranslator>& installed = Installed();
    if (installed) {
        // Taken out while still alive, because the application holds only a plain pointer to it.
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString name = QtLanguageName(dictionaryLanguage);
    if (name.isEmpty()) return false;
    // Qt's texts are English as written.
    if (name == QLatin1String("en")) return true;
    auto translator = std::make_unique<QTranslator>();
    // "PTG" asks for qtbase_pt_BR; on failure the local translator is simply destroyed.
    if (!translator->load(QStringLiteral("qtbase_") + name,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get())) return false;
    // Moving the owner leaves the translator's address unchanged, so the pointer just installed
    // stays valid after this function returns.
    installed = std::move(translator);
    return true;
}

} // namespace dovrelia
