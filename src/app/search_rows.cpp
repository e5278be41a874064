/*
 * Turns what the index finds into the rows and status line of the search window. The function
 * SearchFunctionOver returns converts the typed text to Windows-1251, runs Find and hands the
 * result to ToSearchAnswer, which converts the texts back to QString. Each row also keeps its
 * group and name as the original bytes in a SearchTarget, so that the record can be named again
 * without converting back.
 */
#include "app/search_rows.h"

#include "base/codepage.h"
#include "base/i18n.h"

using i18n::Tr;

namespace app {

namespace {

// A text of the program (Windows-1251, from i18n::Tr) as the widgets show it.
QString Shown(const std::string& ansi) {
    return codepage::ToQString(ansi);
}

} // namespace

app::SearchAnswer ToSearchAnswer(const store::SearchResult& result) {
    app::SearchAnswer answer;
    for (const store::SearchHit& hit : result.Hits) {
        const QString group = codepage::ToQString(hit.Group);
        const QString name = codepage::ToQString(hit.Name);
        if (!hit.NameMarks.empty()) {
            app::SearchRow row{group, name, 0, name, {}, {}};
            for (const store::LineMark& m : hit.NameMarks)
                row.Marks.append({m.Column, m.Length});
            row.Data = QVariant::fromValue(SearchTarget{hit.Group, hit.Name, 0, 0, 0});
            answer.Rows.append(std::move(row));
        }
        size_t match = 0;
        for (const store::SearchLine& line : hit.Lines) {
            // One Windows-1251 byte is one character: the columns hold in the QString too.
            app::SearchRow row{group, name, line.Line, codepage::ToQString(line.Text), {}, {}};
            for (const store::LineMark& m : line.Marks)
                row.Marks.append({m.Column, m.Length});
            while (match < hit.Matches.size() && hit.Matches[match].Line < line.Line)
                ++match;
            const store::TextMatch& first = hit.Matches[match];
            row.Data = QVariant::fromValue(
                SearchTarget{hit.Group, hit.Name, line.Line, first.Offset, first.Length});
            answer.Rows.append(std::move(row));
        }
    }
    // The notices are independent of each other: several can stand side by side, and with none the
    // status stays empty.
    QStringList status;
    if (!result.Complete)
        status << Shown(Tr("Search", "Идёт индексирование: найдено ещё не всё"));
    if (!result.CacheProblem.empty())
        status << Shown(Tr("Search", "Кэш поиска не сохранить (%1): записи индексируются в "
                                     "памяти при каждом запуске"))
                      .arg(QString::fromStdString(result.CacheProblem));
    if (result.TotalHits > result.Hits.size())
        status << Shown(Tr("Search", "Записей найдено: %1, показаны лучшие %2"))
                      .arg(result.TotalHits)
                      .arg(result.Hits.size());
    answer.Status = status.join(QStringLiteral(" · "));
    return answer;
}

app::SearchPanel::SearchFunction SearchFunctionOver(const store::SearchIndex& index) {
    return [&index](const app::SearchQuery& query, const std::function<bool()>& cancelled) {
        // The bodies are Windows-1251: a character it cannot hold is in none of them (and is
        // not to be searched for as the '?' it would become).
        if (!codepage::Unrepresentable(query.Text).isEmpty())
            return app::SearchAnswer{
                {},
                Shown(Tr("Search", "В тексте для поиска есть знаки, которых не бывает в записях"))};
        const store::SearchOptions options{query.WholeWord, query.VocabularyOnly};
        const store::SearchResult result =
            index.Find(codepage::FromQString(query.Text), options, cancelled, kSearchRecordsShown);
        return ToSearchAnswer(result);
    };
}

} // namespace app
