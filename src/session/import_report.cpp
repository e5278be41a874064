/*
 * Turns an import plan into the Windows-1251 lines that tell the user what the import will lose,
 * skip or name differently. DescribePlan walks the plan in four passes, so the lines come grouped
 * by kind of trouble and not by file. The reason in a failure line comes from FaultText. Nothing
 * is changed or read from disk here, and a plan without trouble gives an empty list.
 */
#include "session/import_report.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "session/fault_text.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <utility>

namespace session {

namespace {

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;
using store::ImportItem;
using store::LostCharacter;

// A file-system name or path as a Windows-1251 text for the user ('?' where it cannot be).
std::string Shown(const std::string& path) {
    return codepage::FromQString(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace

std::vector<std::string> DescribePlan(const store::ImportPlan& plan) {
    std::vector<std::string> lines;
    for (const ImportItem* item : plan.Lost()) {
        // Each character once, with every line it stands on.
        std::vector<std::pair<char32_t, std::vector<int>>> chars;
        for (const LostCharacter& l : item->text.lost) {
            auto found = std::find_if(chars.begin(), chars.end(),
                                      [&](const auto& c) { return c.first == l.character; });
            if (found == chars.end())
                chars.push_back({l.character, {l.line}});
            else
                found->second.push_back(l.line);
        }
        std::string text;
        for (const auto& [ch, at] : chars) {
            if (!text.empty())
                text += "; ";
            std::string numbers;
            for (std::size_t i = 0; i < at.size(); ++i)
                numbers += (i ? ", " : "") + std::to_string(at[i]);
            // One line number takes the singular sentence and more take the plural; each is a
            // whole text of its own for translation.
            text += Format(at.size() == 1 ? Tr("Import", "%1 в строке %2")
                                          : Tr("Import", "%1 в строках %2"),
                           {codepage::CodePointList(QString::fromUcs4(&ch, 1)), numbers});
        }
        lines.push_back(Format(Tr("Import", "%1: знаки, которых нет в кодировке Windows-1251: %2"),
                               {Quoted(Shown(item->source)), text}));
    }
    for (const ImportItem* item : plan.Unreadable())
        lines.push_back(Format(Tr("Import", "%1: %2"),
                               {Quoted(Shown(item->source)), FaultText(item->readError)}));
    for (const std::string& path : plan.notFound)
        lines.push_back(
            Format(Tr("Import", "%1: нет такого файла или папки"), {Quoted(Shown(path))}));
    // An item with lost characters gets no line here about its name.
    for (const ImportItem& item : plan.items)
        if (!item.renamed && item.text.lost.empty() && item.readError)
            lines.push_back(
                Format(Tr("Import", "%1 — запись %2: %3"),
                       {Quoted(Shown(item.source)), Quoted(item.name), FaultText(item.renamed)}));
    return lines;
}

} // namespace session
