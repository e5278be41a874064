#pragma once

// Texts of the code-feature tests written on one line: "|" between lines, "·" for a space and
// "→" for a tab; converted to the Windows-1251 lines the features read, and back.

#include "base/codepage.h"
#include "highlight/indentation.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

inline std::string AnsiLine(QString text) {
    text.replace(QChar(u'·'), QLatin1Char(' ')).replace(QChar(u'→'), QLatin1Char('\t'));
    return codepage::FromQString(text);
}

inline QString ShownLine(const std::string& ansi) {
    return codepage::ToQString(ansi)
        .replace(QLatin1Char(' '), QChar(u'·'))
        .replace(QLatin1Char('\t'), QChar(u'→'));
}

inline std::vector<std::string> LinesOf(const QString& text) {
    std::vector<std::string> lines;
    for (const QString& l : text.split(QLatin1Char('|')))
        lines.push_back(AnsiLine(l));
    return lines;
}

inline QString Joined(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& l : lines)
        out << ShownLine(l);
    return out.join(QLatin1Char('|'));
}

inline highlight::LineAt Reader(const std::vector<std::string>& lines) {
    return [&lines](int i) { return lines[size_t(i)]; };
}
