#pragma once

// The program's texts in the user's language.
//
// Every text the program shows is written in Russian in the source, as a plain UTF-8 literal,
// and goes through Tr(), which answers the Windows-1251 form of its translation:
//
//     tk::ButtonGadget(SaveButton, 740, 610, 130, 20, Tr("MainWindow", "Сохранить изменения"));
//
// The first argument names the window (or the part of the program) the text belongs to, so one
// Russian word can have two translations. Both arguments are string literals at the call, since
// lupdate reads them from the source (scripts/update_translations.sh keeps
// resources/translations/*.ts up to date; the build turns them into .qm files carried in the
// program). A Russian system gets the source texts unchanged; any other gets the translation.
// A message with parts that vary is one whole sentence with placeholders, put in by Format:
//
//     Format(Tr("RecordActions", "Запись %1 не сохранена: %2."), {Quoted(name), reason});
//
// so that a translation can order the sentence as its language does. A text kept in a table is
// marked where it is written, QT_TRANSLATE_NOOP("Context", "текст"), and shown through
// Tr("Context", entry) with the same context.

#include <QLocale>
#include <QString> // QT_TRANSLATE_NOOP
#include <QStringList>
#include <initializer_list>
#include <string>
#include <string_view>

namespace i18n {

// lupdate reads the sources as UTF-8 and the translations are looked up by the same bytes, so
// a narrow literal must be UTF-8 (GCC's and Clang's default execution character set).
static_assert(std::string_view("я").size() == 2, "narrow string literals must be UTF-8");

// The Windows-1251 form of source's translation in context; source itself (in Windows-1251)
// when the language in use has no translation for it.
std::string Tr(const char* context, const char* source);

// text with %1 ... %9 replaced by the arguments, in one pass: a "%2" inside an argument stays as
// it is, and a placeholder without an argument too.
std::string Format(std::string_view text, std::initializer_list<std::string_view> args);

// A name as messages show it: «name», in the quotation marks of the language in use; QuotedUtf8
// for the terminal's messages (TrUtf8).
std::string Quoted(std::string_view name);
std::string QuotedUtf8(std::string_view name);

// The same translation in UTF-8, for the terminal (--help, a wrong command line).
std::string TrUtf8(const char* context, const char* source);

enum class Language { Russian, English };

// The language for a user whose preferred languages are uiLanguages (most preferred first, as
// QLocale::uiLanguages() gives them): Russian where Russian comes before every language the
// program has a translation for, otherwise the first such language, and English where none of
// them is known.
Language LanguageFor(const QStringList& uiLanguages);

// Switches the program's texts to the language for locale (QLocale::system(), which follows
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG). Texts already shown stay as they are. Works before
// the application object exists (for --help); Qt's own texts (the buttons and labels of its
// dialogs) follow only a call made while it exists, and in Russian only where the system
// has Qt's Russian translation. Answers the language.
Language UseLanguage(const QLocale& locale);

// The language in use: Russian until UseLanguage chooses another.
Language CurrentLanguage();

} // namespace i18n
