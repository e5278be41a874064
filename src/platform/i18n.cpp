/*
 * Turns source strings into text in the chosen interface language and hands them back in the
 * program's code page. UseLanguage picks the language from a locale and installs its translator;
 * Tr then looks strings up through the application, and with no translator installed gets the
 * Russian source back.
 */
#include "platform/i18n.h"

#include "platform/codepage.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <memory>

namespace i18n {
namespace {

struct Translation {
    Language language;
    const char* code; // QLocale's name of the language; also the .qm file's suffix
};
// The languages the program has a translation for; Russian is the source itself.
constexpr Translation kTranslations[] = {{Language::English, "en"}};

Language g_language = Language::Russian;
std::unique_ptr<QTranslator> g_translator;

} // namespace

std::string Tr(const char* context, const char* source) {
    return codepage::FromQString(QCoreApplication::translate(context, source));
}

// The user's order of preference decides: for "de", "ru", "en" the first matches nothing and the
// second returns Russian. With no match at all, or an empty list, the answer is English.
Language LanguageFor(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Russian)
            return Language::Russian;
        for (const Translation& t : kTranslations)
            if (QLocale(QString::fromLatin1(t.code)).language() == language)
                return t.language;
    }
    return Language::English;
}

Language UseLanguage(const QLocale& locale) {
    // The old translator is taken out before it is destroyed, as the application keeps only a
    // pointer to it.
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
    g_language = LanguageFor(locale.uiLanguages());
    for (const Translation& t : kTranslations) {
        if (t.language != g_language)
            continue;
        auto translator = std::make_unique<QTranslator>();
        const QString file = QStringLiteral(":/codalune/translations/codalune_%1.qm")
                                 .arg(QString::fromLatin1(t.code));
        // A program built without its translations still works, in Russian.
        if (!translator->load(file) || !QCoreApplication::installTranslator(translator.get())) {
            g_language = Language::Russian;
            break;
        }
        // Kept only once installed; a translator that failed is freed on leaving the loop.
        g_translator = std::move(translator);
    }
    return g_language;
}

Language CurrentLanguage() {
    return g_language;
}

} // namespace i18n
