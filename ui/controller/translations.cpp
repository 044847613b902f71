#include "controller/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quillmere::ui {

namespace {

const QString catalogueFolder = QStringLiteral(":/i18n");

/// Loads the catalogue `name` of `locale`'s language from `folder` and installs it; false when
/// there is none (a catalogue of another language the locale falls back on does not count).
bool install(QCoreApplication& app, const QLocale& locale, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    const bool found = translator->load(locale, name, QStringLiteral("_"), folder) &&
                       QLocale(translator->language()).language() == locale.language();
    if (!found || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

QLocale installTranslations(QCoreApplication& app, const QLocale& locale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The source texts are English with "file(s)"; this catalogue holds only the plural forms.
    install(app, english, QStringLiteral("quillmere"), catalogueFolder);
    if (locale.language() == QLocale::English || locale.language() == QLocale::C ||
        !install(app, locale, QStringLiteral("quillmere"), catalogueFolder)) {
        return english;
    }
    // Qt's own words (the folder picker, the context menus) in the same language, where installed.
    install(app, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return locale;
}

} // namespace quillmere::ui
