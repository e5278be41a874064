#include "base/i18n.h"

#include "base/codepage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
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
// The program's translation, asked directly rather than installed in the application, so that
// it serves before the application object exists too.
std::unique_ptr<QTranslator> g_translator;
// Qt's own texts: Qt speaks English by itself; its Russian comes from the system's Qt
// translations (Debian: qt6-translations-l10n) where they are installed.
std::unique_ptr<QTranslator> g_qtTranslator;

QString Translated(const char* context, const char* source) {
    if (g_translator) {
        QString text = g_translator->translate(context, source);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(source);
}

void UseQtTranslation(Language language) {
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator.get());
        g_qtTranslator.reset();
    }
    if (language != Language::Russian || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get()))
        g_qtTranslator = std::move(translator);
}

} // namespace

std::string Tr(const char* context, const char* source) {
    return codepage::FromQString(Translated(context, source));
}

std::string Format(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t n = std::size_t(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && n < args.size()) {
            out.append(*(args.begin() + n));
            ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string Quoted(std::string_view name) {
    return Format(Tr("Text", "«%1»"), {name});
}

std::string QuotedUtf8(std::string_view name) {
    return Format(TrUtf8("Text", "«%1»"), {name});
}

std::string TrUtf8(const char* context, const char* source) {
    return Translated(context, source).toStdString();
}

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
    g_translator.reset();
    g_language = LanguageFor(locale.uiLanguages());
    for (const Translation& t : kTranslations) {
        if (t.language != g_language)
            continue;
        auto translator = std::make_unique<QTranslator>();
        const QString file = QStringLiteral(":/codalune/translations/codalune_%1.qm")
                                 .arg(QString::fromLatin1(t.code));
        // A program built without its translations still works, in Russian.
        if (!translator->load(file)) {
            g_language = Language::Russian;
            break;
        }
        g_translator = std::move(translator);
    }
    UseQtTranslation(g_language);
    return g_language;
}

Language CurrentLanguage() {
    return g_language;
}

} // namespace i18n
