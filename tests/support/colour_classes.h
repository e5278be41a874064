#pragma once

// What the colouring tests share: the colours of a line written as one letter per character,
// the vocabulary's lists applied the plain way, and the corpus of real snippets.

#include "base/codepage.h"
#include "highlight/full_colouring.h"
#include "highlight/vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTest>
#include <span>
#include <string>
#include <vector>

// '.' black, 'o' command, 'g' keyword, 'b' constant, 'c' Cyrillic, and for the full colouring
// 'm' comment, 's' string, 'n' number.
inline QString Classes(const std::vector<base::Colour>& colours) {
    QString out;
    for (base::Colour c : colours) {
        char letter = '?';
        switch (c) {
        case 0:
            letter = '.';
            break;
        case highlight::CommandColour:
            letter = 'o';
            break;
        case highlight::KeywordColour:
            letter = 'g';
            break;
        case highlight::ConstantColour:
            letter = 'b';
            break;
        case highlight::CyrillicColour:
            letter = 'c';
            break;
        case highlight::CommentColour:
            letter = 'm';
            break;
        case highlight::StringColour:
            letter = 's';
            break;
        case highlight::NumberColour:
            letter = 'n';
            break;
        default:
            break;
        }
        out += QLatin1Char(letter);
    }
    return out;
}

// The fields of a list, empty ones too.
inline std::vector<std::string> Fields(const std::string& words) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t comma = words.find(',', from);
        out.push_back(words.substr(from, comma == std::string::npos ? comma : comma - from));
        if (comma == std::string::npos)
            return out;
        from = comma + 1;
    }
}

// The lists applied one after the other the plain way, on a string instead of the editor:
// every field up to the first empty one, every occurrence found again one column further on.
inline std::vector<base::Colour> ListByList(std::span<const highlight::WordList> lists,
                                            const std::string& line) {
    std::vector<base::Colour> colours(line.size(), 0);
    const std::string t = codepage::Lower(line);
    for (const auto& list : lists) {
        const std::string chars = codepage::Lower(list.WordChars);
        const auto isWordChar = [&](char c) { return chars.find(c) != std::string::npos; };
        for (const std::string& w : Fields(codepage::Lower(list.Words))) {
            if (w.empty())
                break;
            for (size_t j = t.find(w); j != std::string::npos; j = t.find(w, j + 1)) {
                const bool before = j == 0 || !isWordChar(t[j - 1]);
                const bool after = j + w.size() == t.size() || !isWordChar(t[j + w.size()]);
                if (before && after)
                    std::fill_n(colours.begin() + long(j), w.size(), list.Colour);
            }
        }
    }
    return colours;
}

// The corpus: data/*.txt, Windows-1251 PureBasic snippets, split into lines without their CR LF.
struct CorpusFile {
    QString name;
    QList<std::string> lines;
};

inline QList<CorpusFile> Corpus() {
    const QDir dir(QStringLiteral(CODALUNE_TEST_DATA));
    QList<CorpusFile> corpus;
    for (const QString& name : dir.entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        CorpusFile read{name, {}};
        // A file that cannot be read stays without lines (a read one has at least one).
        if (file.open(QIODevice::ReadOnly)) {
            for (QByteArray line : file.readAll().split('\n')) {
                if (line.endsWith('\r'))
                    line.chop(1);
                read.lines.push_back(line.toStdString());
            }
        }
        corpus.push_back(std::move(read));
    }
    return corpus;
}

// The colours of the corpus against reference files written once and read by a reviewer:
// data/<name><suffix> holds, for each line of data/<name>.txt, the line (as UTF-8) and under it
// one class letter per character. With CODALUNE_REGENERATE_GOLDEN set, the files are written
// anew instead (tests/highlight/data/regenerate.sh); read the diff.
template <typename ColourLine>
void CompareWithReferenceFiles(const QString& suffix, ColourLine colourLine) {
    const QDir dir(QStringLiteral(CODALUNE_TEST_DATA));
    const QList<CorpusFile> corpus = Corpus();
    QVERIFY(!corpus.isEmpty());
    for (const CorpusFile& file : corpus) {
        QVERIFY2(!file.lines.isEmpty(), qPrintable(file.name));
        QString reference;
        for (const std::string& line : file.lines) {
            std::vector<base::Colour> colours;
            colourLine(line, colours);
            reference += codepage::ToQString(line) + QLatin1Char('\n');
            reference += Classes(colours) + QLatin1Char('\n');
        }
        QFile golden(dir.filePath(QFileInfo(file.name).completeBaseName() + suffix));
        if (qEnvironmentVariableIsSet("CODALUNE_REGENERATE_GOLDEN")) {
            QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(reference.toUtf8());
            continue;
        }
        QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(golden.fileName()));
        const QStringList want = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'));
        const QStringList got = reference.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i)
            QVERIFY2(want.value(i) == got.value(i),
                     qPrintable(QStringLiteral("%1 line %2:\n  reference %3\n  engine    %4")
                                    .arg(golden.fileName())
                                    .arg(i + 1)
                                    .arg(want.value(i), got.value(i))));
    }
}
