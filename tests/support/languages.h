#pragma once

// The program's two languages for tests that run in both: a "language" column of QLocale, and
// switching to it.

#include "base/i18n.h"

#include <QLocale>
#include <QTest>

namespace languages {

inline QLocale Russian() {
    return QLocale(QLocale::Russian, QLocale::Russia);
}
inline QLocale English() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// Switches to the row's language; a test's cleanup() goes back with Use(Russian()).
inline void Use(const QLocale& locale) {
    const i18n::Language expected =
        locale.language() == QLocale::Russian ? i18n::Language::Russian : i18n::Language::English;
    // English comes from the translation carried in the program: it must be there.
    QCOMPARE(i18n::UseLanguage(locale), expected);
}

} // namespace languages
