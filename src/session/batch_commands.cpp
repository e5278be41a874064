/*
 * Carries out the import, export, list and search commands on a notebook folder named on the
 * command line. RunBatchCommand finds the command by its first word, Parse sorts the remaining
 * words by that command's option table, and one handler checks them, opens the notebook and calls
 * the store. Results go to one stream and complaints to the other, and the returned number is the
 * exit code. Notebook text is Windows-1251 while the terminal gets UTF-8, so arguments enter
 * through Ansi() and text leaves through Out().
 */
#include "session/batch_commands.h"
#include "session/import_report.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "session/fault_text.h"
#include "store/import.h"
#include "store/search_match.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <array>
#include <map>
#include <ostream>
#include <set>

using i18n::Format;
using i18n::QuotedUtf8;
using i18n::TrUtf8;

namespace app {
namespace {

// The views point at string literals, which live as long as the program, so the static table owns
// no text.
struct Command {
    std::string_view name;
    std::set<std::string_view> withValue; // options that take a value
    std::set<std::string_view> flags;     // options that take none
};

// This table decides both what counts as a command and which options Parse accepts. A new entry
// also needs its own branch in HelpOf and RunBatchCommand, because both treat a name they do not
// test for as search.
const std::array<Command, 4>& Commands() {
    static const std::array<Command, 4> commands = {{
        {"import", {"--group"}, {"--group-per-folder", "--skip-unrepresentable"}},
        {"export", {"--group", "--record", "--format", "--to", "--encoding"}, {"--force"}},
        {"list", {}, {}},
        {"search", {}, {"--whole-word"}},
    }};
    return commands;
}

std::string HelpOf(std::string_view command) {
    if (command == "import")
        return TrUtf8(
            "BatchCommands",
            "Использование: codalune import ПАПКА ФАЙЛ... [--group ГРУППА]\n"
            "               [--group-per-folder] [--skip-unrepresentable]\n"
            "\n"
            "Импортирует файлы .pb, .pbi, .pbf, .txt (и папки с ними, со всеми\n"
            "вложенными) в записную книжку из ПАПКИ: каждый файл становится записью\n"
            "с именем файла. Кодировка файла определяется сама (UTF-8 с меткой или\n"
            "без, UTF-16 с меткой, иначе Windows-1251), переводы строк становятся CR LF.\n"
            "\n"
            "  --group ГРУППА            группа для записей (создаётся, если её нет)\n"
            "  --group-per-folder        файлы каждой папки — в группу с именем папки\n"
            "  --skip-unrepresentable    пропустить файлы со знаками, которых нет в\n"
            "                            Windows-1251 (без этого не импортируется ничего)\n"
            "\n"
            "Коды выхода: 0 — готово, 2 — неверный вызов, 3 — импорт не выполнен.\n");
    if (command == "export")
        return TrUtf8("BatchCommands",
                      "Использование: codalune export ПАПКА [--group ГРУППА] [--record ЗАПИСЬ]\n"
                      "               --format pb|html|md|pdf|copy --to ПУТЬ\n"
                      "               [--encoding utf8|1251] [--force]\n"
                      "\n"
                      "Экспортирует записи книжки из ПАПКИ: все, одной группы или одну запись.\n"
                      "  pb    файлы .pb в папку ПУТЬ, по папке на группу\n"
                      "  html  одна страница HTML с цветами редактора и оглавлением\n"
                      "  md    Markdown с блоками кода\n"
                      "  pdf   документ PDF с цветами редактора\n"
                      "  copy  копия файлов записной книжки (байт в байт) в пустую папку ПУТЬ\n"
                      "\n"
                      "  --encoding utf8|1251  кодировка файлов .pb (по умолчанию utf8 с меткой)\n"
                      "  --force               заменять уже существующие файлы\n"
                      "\n"
                      "Коды выхода: 0 — готово, 2 — неверный вызов, 3 — экспорт не выполнен.\n");
    if (command == "list")
        return TrUtf8("BatchCommands",
                      "Использование: codalune list ПАПКА\n"
                      "\n"
                      "Выводит группы и записи книжки из ПАПКИ, по строке на запись:\n"
                      "ГРУППА<Tab>ЗАПИСЬ. Пустая группа выводится строкой ГРУППА<Tab>.\n"
                      "\n"
                      "Коды выхода: 0 — готово, 2 — неверный вызов, 3 — книжку не прочитать.\n");
    return TrUtf8("BatchCommands",
                  "Использование: codalune search ПАПКА ТЕКСТ [--whole-word]\n"
                  "\n"
                  "Ищет ТЕКСТ в именах и текстах записей книжки из ПАПКИ так же, как поиск\n"
                  "в окне (без учёта регистра), и выводит по строке на каждую найденную\n"
                  "строку: ГРУППА<Tab>ЗАПИСЬ<Tab>НОМЕР СТРОКИ<Tab>СТРОКА. Совпадение в имени\n"
                  "записи выводится со строкой 0 и именем.\n"
                  "\n"
                  "  --whole-word  только целые слова\n"
                  "\n"
                  "Коды выхода: 0 — найдено, 1 — ничего не найдено, 2 — неверный вызов,\n"
                  "3 — книжку не прочитать.\n");
}

// A Windows-1251 text for the terminal.
std::string Out(std::string_view ansi) {
    return codepage::AnsiToUtf8(ansi);
}

// When error is set, parsing stopped at the offending word, and the other members hold just what
// came before it.
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    bool help = false;
    std::string error;
};

// Starts at 1 because word 0 is the command itself. For example, export book --format=md --to out
// --force gives positional {book}, values {--format: md, --to: out} and flags {--force}.
Parsed Parse(const Command& command, const std::vector<std::string>& arguments) {
    Parsed p;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // A lone dash and an empty word are positional, and so is everything after "--", which is
        // how a file whose name starts with a dash can be passed.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            p.positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            p.help = true;
        } else if (command.flags.contains(a)) {
            // Flags match as whole words, so --force=1 is not found here. It then fails the value
            // lookup as well, since --force takes no value, and ends as an unknown option.
            p.flags.insert(a);
        } else if (const std::size_t eq = a.find('=');
                   command.withValue.contains(std::string_view(a).substr(0, eq))) {
            // Without an equals sign eq is npos and substr takes the whole word, so both spellings
            // arrive here. The first sign splits: --to=a=b sets --to to a=b. A repeated option
            // overwrites its earlier value.
            const std::string name = a.substr(0, eq);
            if (eq != std::string::npos) {
                p.values[name] = a.substr(eq + 1);
            } else if (i + 1 < arguments.size()) {
                // The next word is consumed whatever it looks like, so --group --force names a
                // group "--force" and sets no flag.
                p.values[name] = arguments[++i];
            } else {
                p.error =
                    Format(TrUtf8("BatchCommands", "параметру %1 нужно значение"), {QuotedUtf8(a)});
                return p;
            }
        } else {
            p.error = Format(TrUtf8("BatchCommands", "неизвестный параметр %1"), {QuotedUtf8(a)});
            return p;
        }
    }
    return p;
}

// A text from the command line (the locale's encoding, UTF-8 here) in Windows-1251; nothing
// when the code page cannot hold it.
std::optional<std::string> Ansi(const std::string& argument) {
    const QString text = QString::fromLocal8Bit(argument.data(), qsizetype(argument.size()));
    // Refusing here keeps a name or query from being silently altered by the conversion and then
    // matching something the user did not type.
    if (!codepage::Unrepresentable(text).isEmpty())
        return std::nullopt;
    return codepage::FromQString(text);
}

// Keeps references to the caller's streams, so it must not outlive them; RunBatchCommand uses one
// as a local for a single command.
class Run {
public:
    Run(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // The error must already be UTF-8, since it is written unconverted. Callers therefore wrap
    // FaultText, which is Windows-1251, in Out() before passing it.
    int BadUse(const std::string& command, const std::string& error) {
        m_err << "codalune " << command << ": " << error << "\n"
              << TrUtf8("BatchCommands", "Справка: codalune ") << command << " --help\n"
              << std::flush;
        return kBatchBadUse;
    }
    // Unlike BadUse, this takes Windows-1251 and converts it itself, so callers pass i18n::Tr or
    // FaultText results as they are. Text that is already UTF-8 would be converted twice.
    int Failed(const std::string& command, const std::string& reasonAnsi) {
        m_err << "codalune " << command << ": " << Out(reasonAnsi) << "\n" << std::flush;
        return kBatchFailed;
    }
    // The notebook in the first of exactly `count` arguments (told `wanted` when they are not),
    // or nothing with the bad use already told.
    std::optional<store::Notebook> OpenFor(const std::string& command, const Parsed& p,
                                           std::size_t count, const std::string& wanted) {
        // The count is checked before positional[0] is read, so an empty list never gets that far.
        // The exit code from BadUse is dropped here, and a caller that receives nothing returns
        // kBatchBadUse itself.
        if (p.positional.size() != count) {
            BadUse(command, wanted);
            return std::nullopt;
        }
        std::string error;
        auto notebook = Open(p.positional[0], error);
        if (!notebook)
            BadUse(command, error);
        return notebook;
    }
    // The notebook in FOLDER, or why FOLDER is none.
    std::optional<store::Notebook> Open(const std::string& folder, std::string& error) {
        const QString path = QFile::decodeName(QByteArray::fromStdString(folder));
        if (!QFileInfo(path).isDir()) {
            error = Format(TrUtf8("BatchCommands", "папка %1 не найдена"), {QuotedUtf8(folder)});
            return std::nullopt;
        }
        // The object is made before the index check because it is what supplies the index path.
        // The check covers existence alone; reading the contents is left to the handlers.
        store::Notebook notebook(folder);
        if (!QFileInfo::exists(
                QFile::decodeName(QByteArray::fromStdString(notebook.IndexPath())))) {
            error = Format(TrUtf8("BatchCommands", "в папке %1 нет записной книжки (codalune.cdl)"),
                           {QuotedUtf8(folder)});
            return std::nullopt;
        }
        return notebook;
    }

    std::ostream& m_out;
    std::ostream& m_err;
};

// Works in two stages: PlanImport works out what would happen, then RunImport carries out that
// same plan. Problems up to and including planning are reported as bad use, later ones as a failed
// import.
int Import(Run& run, const Parsed& p) {
    const std::string cmd = "import";
    if (p.positional.size() < 2)
        return run.BadUse(cmd, TrUtf8("BatchCommands", "нужны ПАПКА и хотя бы один ФАЙЛ"));
    std::string error;
    auto notebook = run.Open(p.positional[0], error);
    if (!notebook)
        return run.BadUse(cmd, error);
    store::ImportOptions options;
    if (auto g = p.values.find("--group"); g != p.values.end()) {
        const auto group = Ansi(g->second);
        if (!group)
            return run.BadUse(
                cmd, TrUtf8("BatchCommands", "в имени группы знаки, которых нет в Windows-1251"));
        // A Status is true on success, so the negation selects a refused name. Checking here
        // reports a bad group name before any file is planned.
        if (const store::Status refused = store::CheckGroupName(*group); !refused)
            return run.BadUse(cmd, Out(session::FaultText(refused)));
        options.group = *group;
    }
    options.groupPerFolder = p.flags.contains("--group-per-folder");
    options.skipLostFiles = p.flags.contains("--skip-unrepresentable");
    // The first positional word is the notebook folder and the rest are sources: book a.pb b.pb
    // gives {a.pb, b.pb}. The size check above guarantees at least one.
    const std::vector<std::string> files(p.positional.begin() + 1, p.positional.end());
    auto plan = store::PlanImport(*notebook, files, options);
    if (!plan)
        return run.BadUse(cmd, Out(session::FaultText(plan)));
    // The description goes to the error stream, which leaves the output stream with just the final
    // count. It is printed before the CanRun test so that the user sees it even when the import is
    // then refused.
    for (const std::string& line : session::DescribePlan(plan.value()))
        run.m_err << Out(line) << "\n";
    if (!plan.value().CanRun(options))
        return run.Failed(cmd, i18n::Tr("BatchCommands", "ничего не импортировано."));
    auto done = store::RunImport(*notebook, plan.value(), options);
    if (!done)
        return run.Failed(cmd, session::FaultText(done));
    run.m_out << Format(TrUtf8("BatchCommands", "Импортировано записей: %1"),
                        {std::to_string(done.value().imported)})
              << "\n"
              << std::flush;
    return kBatchDone;
}

// Options are checked before the notebook is opened, so a mistyped format or encoding is reported
// without touching the folder. The PDF writer comes from the caller and may be empty, which
// matters just for that format.
int Export(Run& run, const Parsed& p, const PdfWriter& pdf) {
    const std::string cmd = "export";
    if (p.positional.size() != 1)
        return run.BadUse(cmd, TrUtf8("BatchCommands", "нужна одна ПАПКА"));
    const auto format = p.values.find("--format");
    const auto to = p.values.find("--to");
    if (format == p.values.end() || to == p.values.end())
        return run.BadUse(cmd, TrUtf8("BatchCommands", "нужны --format и --to"));
    // The chain that picks a writer below ends in a plain else meant for pdf, and this set is what
    // keeps other words out of it. A format added here needs its own branch there.
    static const std::set<std::string> kFormats = {"pb", "html", "md", "pdf", "copy"};
    if (!kFormats.contains(format->second))
        return run.BadUse(cmd, Format(TrUtf8("BatchCommands", "неизвестный формат %1"),
                                      {QuotedUtf8(format->second)}));
    if (format->second == "pdf" && !pdf)
        return run.BadUse(cmd, TrUtf8("BatchCommands", "PDF здесь недоступен"));
    // The value is validated for whichever format was chosen, but it is passed on to the pb writer
    // alone.
    store::PbEncoding encoding = store::PbEncoding::Utf8WithMark;
    if (auto e = p.values.find("--encoding"); e != p.values.end()) {
        if (e->second == "1251")
            encoding = store::PbEncoding::Windows1251;
        else if (e->second != "utf8")
            return run.BadUse(cmd, Format(TrUtf8("BatchCommands", "неизвестная кодировка %1"),
                                          {QuotedUtf8(e->second)}));
    }
    std::string error;
    auto notebook = run.Open(p.positional[0], error);
    if (!notebook)
        return run.BadUse(cmd, error);
    const bool force = p.flags.contains("--force");
    const std::string& path = to->second;
    // A copy takes the notebook as a whole, so it returns before the group and record options are
    // looked at.
    if (format->second == "copy") {
        if (store::Status copied = store::CopyNotebook(*notebook, path); !copied)
            return run.Failed(cmd, session::FaultText(copied));
        return kBatchDone;
    }
    std::optional<std::string> group, record;
    // Each option is paired with the variable it fills. An option that was not given leaves its
    // variable empty, and RecordsToExport receives it that way; with neither given, the title
    // falls back to the folder's name.
    for (const auto& [option, target] : {std::pair{"--group", &group}, {"--record", &record}}) {
        if (auto v = p.values.find(option); v != p.values.end()) {
            *target = Ansi(v->second);
            if (!*target)
                return run.BadUse(
                    cmd, Format(TrUtf8("BatchCommands", "%1: знаки, которых нет в Windows-1251"),
                                {QuotedUtf8(v->second)}));
        }
    }
    auto records = store::RecordsToExport(*notebook, group, record);
    if (!records)
        return run.Failed(cmd, session::FaultText(records));
    // The narrowest selection names the document: the record, else the group, else the last part
    // of the folder's absolute path, so /data/book gives "book". The path is made absolute first
    // so that a relative argument is resolved before it is cut.
    const std::string title =
        record
            ? *record
            : (group ? *group
                     : codepage::FromQString(
                           QFileInfo(QFile::decodeName(QByteArray::fromStdString(p.positional[0])))
                               .absoluteFilePath()
                               .section(u'/', -1)));
    // The pb, html and md writers are handed the force flag and a Status comes back. The PDF
    // callback has no such parameter, so its branch tests for an existing file before calling it.
    store::Status written = store::Succeeded();
    if (format->second == "pb")
        written = store::WritePbFiles(records.value(), path, encoding, force);
    else if (format->second == "html")
        written = store::WriteExportFile(path, store::HtmlPage(records.value(), title), force);
    else if (format->second == "md")
        written = store::WriteExportFile(path, store::MarkdownText(records.value(), title), force);
    else if (!force && QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(path))))
        return run.Failed(
            cmd,
            Format(i18n::Tr("BatchCommands", "%1: такой файл уже есть."),
                   {codepage::FromQString(QFile::decodeName(QByteArray::fromStdString(path)))}));
    else
        written = pdf(records.value(), title, path);
    if (!written)
        return run.Failed(cmd, session::FaultText(written));
    return kBatchDone;
}

// Prints one tab-separated line per record. With a record A outside the groups, a group G holding
// B and an empty group H, the lines are Tab A, G Tab B, and H Tab.
int List(Run& run, const Parsed& p) {
    const std::string cmd = "list";
    auto notebook = run.OpenFor(cmd, p, 1, TrUtf8("BatchCommands", "нужна одна ПАПКА"));
    if (!notebook)
        return kBatchBadUse;
    // Both lists are read before anything is printed, so a failed read leaves no partial listing
    // on the output stream.
    auto groups = notebook->Groups();
    auto all = notebook->AllRecords();
    if (!groups || !all)
        return run.Failed(cmd, !groups ? session::FaultText(groups) : session::FaultText(all));
    // The top section first, then each group with its records, in file order.
    std::map<std::size_t, std::vector<std::string>> byGroup;
    // Records are collected by group ordinal and not by group name, so groups are told apart by
    // position. Appending keeps the order in which AllRecords returned them.
    for (const store::RecordFile& r : all.value())
        byGroup[r.record.id.groupOrdinal].push_back(r.record.name);
    // Ordinal 0 stands for records outside the groups, and their lines start with the tab because
    // the group column is empty.
    for (const std::string& name : byGroup[0])
        run.m_out << "\t" << Out(name) << "\n";
    for (const store::Group& g : groups.value()) {
        // Indexing the map creates an empty list for a group that has no records, which is what
        // leads to the line with an empty record column.
        const std::vector<std::string>& names = byGroup[g.ordinal];
        if (names.empty())
            run.m_out << Out(g.name) << "\t\n";
        for (const std::string& name : names)
            run.m_out << Out(g.name) << "\t" << Out(name) << "\n";
    }
    run.m_out << std::flush;
    return kBatchDone;
}

// Looks through each record's name first and then its body, printing matches as they are found. A
// record whose body cannot be read is reported, and the search goes on.
int Search(Run& run, const Parsed& p) {
    const std::string cmd = "search";
    auto notebook = run.OpenFor(cmd, p, 2, TrUtf8("BatchCommands", "нужны ПАПКА и ТЕКСТ"));
    if (!notebook)
        return kBatchBadUse;
    const auto query = Ansi(p.positional[1]);
    // Ansi() gives nothing for text outside the code page, and that case is tested first because
    // query may not be dereferenced then. An empty query is turned away too and never reaches
    // FindMatches.
    if (!query || query->empty())
        return run.BadUse(cmd, TrUtf8("BatchCommands", "ТЕКСТ пуст или в нём знаки, которых нет "
                                                       "в Windows-1251"));
    store::SearchOptions options;
    options.WholeWord = p.flags.contains("--whole-word");
    auto all = notebook->AllRecords();
    if (!all)
        return run.Failed(cmd, session::FaultText(all));
    bool found = false;
    for (const store::RecordFile& r : all.value()) {
        const std::string prefix = Out(r.record.id.group) + "\t" + Out(r.record.name) + "\t";
        // A match in the name is printed with line number 0, which cannot be confused with a body
        // line because those are counted from 1.
        if (!store::FindMatches(r.record.name, *query, options).empty()) {
            run.m_out << prefix << "0\t" << Out(r.record.name) << "\n";
            found = true;
        }
        auto body = store::ReadBodyAsIs(*notebook, r.record.name);
        if (!body) {
            // The failure goes to the error stream and does not change the exit code. A name match
            // already printed for this record still counts as found.
            run.m_err << "codalune search: " << Out(r.record.name) << ": "
                      << Out(session::FaultText(body)) << "\n";
            continue;
        }
        const std::vector<std::string_view> lines = store::SplitLines(body.value());
        int last = 0;
        for (const store::TextMatch& m : store::FindMatches(body.value(), *query, options)) {
            if (m.Line == last)
                continue;
            last = m.Line;
            // Match lines are counted from 1 and the vector from 0, hence the subtraction.
            // FindMatches and SplitLines must agree on where lines end, or the index would pick
            // the wrong text or run past the end.
            run.m_out << prefix << m.Line << "\t" << Out(lines[std::size_t(m.Line - 1)]) << "\n";
            found = true;
        }
    }
    run.m_out << std::flush;
    // Finding nothing has its own code, so a script can tell it from both success and an error.
    return found ? kBatchDone : kBatchNothingFound;
}

} // namespace

// The emptiness test comes first because the lambda reads arguments[0]. A command name in a later
// position does not count.
bool IsBatchCommand(const std::vector<std::string>& arguments) {
    return !arguments.empty() &&
           std::any_of(Commands().begin(), Commands().end(),
                       [&](const Command& c) { return c.name == arguments[0]; });
}

int RunBatchCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    const PdfWriter& pdf) {
    // The lambda tests for an empty list itself, so a call without arguments ends as an unknown
    // command instead of reading past the end.
    const auto command = std::find_if(Commands().begin(), Commands().end(), [&](const Command& c) {
        return !arguments.empty() && c.name == arguments[0];
    });
    Run run(out, err);
    if (command == Commands().end())
        return run.BadUse({}, TrUtf8("BatchCommands", "неизвестная команда"));
    const Parsed p = Parse(*command, arguments);
    const std::string name(command->name);
    // Help is answered before errors and before any folder is opened, so search --help works
    // without a folder. It also wins over a bad option that follows it, while a bad option placed
    // before it stops Parse first and is reported.
    if (p.help) {
        out << HelpOf(command->name) << std::flush;
        return kBatchDone;
    }
    if (!p.error.empty())
        return run.BadUse(name, p.error);
    if (name == "import")
        return Import(run, p);
    if (name == "export")
        return Export(run, p, pdf);
    if (name == "list")
        return List(run, p);
    // The lookup above admits four names and three have been handled, so search is what remains.
    return Search(run, p);
}

} // namespace app
