/*
 * Turns the fault codes of the history, index and store layers, with their errno and names, into
 * translated sentences for the user. StoreFaultText is the widest entry: it picks a sentence by
 * Why and fills it with names and, where a lower layer failed, with that layer's own text taken
 * from the Cause. The numbers in a Cause mean nothing by themselves; the case that handles a Why
 * chooses the helper, and with it the enum they are read as. So the code that builds a fault and
 * the case here must agree on the layer. Nothing is stored, and a fault of kind None gives an
 * empty string.
 */
#include "session/fault_text.h"

#include "base/file_system.h"
#include "base/i18n.h"

namespace session {

namespace {

using i18n::Format;
using i18n::Quoted;
using i18n::Tr;
using store::Why;
using HistoryFault = store::history::Fault;

// What failed, and whether the sentence leaves the errno out ("not found" tells it all). A
// switch without a default, so that a new kind without a sentence does not compile quietly.
struct Step {
    // The untranslated source text, used as the lookup key. Null means the fault has no sentence
    // of its own.
    const char* what = nullptr;
    // When true, the errno is dropped even if one was recorded.
    bool plain = false;
};

// QT_TRANSLATE_NOOP only marks the literal for the translation tools and yields it unchanged. The
// lookup happens in HistoryFaultText, whose Tr call must use the same "History" context or the
// translation is not found.
Step StepOf(HistoryFault fault) {
    switch (fault) {
    case HistoryFault::None:
    case HistoryFault::System:
    case HistoryFault::BodyOutside:
        // System and BodyOutside are answered by HistoryFaultText before it asks for a step, so in
        // practice this serves None, which ends as an empty text.
        return {};
    case HistoryFault::VersionNotKept:
        return {QT_TRANSLATE_NOOP("History", "не удалось сохранить прежнюю версию")};
    case HistoryFault::VersionsNotCarried:
        return {QT_TRANSLATE_NOOP("History", "не удалось перенести версии")};
    case HistoryFault::VersionNotFound:
        return {QT_TRANSLATE_NOOP("History", "версия не найдена"), true};
    // Same words as VersionNotFound, but not plain: here the errno is appended, which tells a
    // version that could not be reached from one that is not there.
    case HistoryFault::VersionsUnreachable:
        return {QT_TRANSLATE_NOOP("History", "версия не найдена")};
    case HistoryFault::VersionNotRemoved:
        return {QT_TRANSLATE_NOOP("History", "не удалось удалить версию")};
    case HistoryFault::VersionsNotListed:
        return {QT_TRANSLATE_NOOP("History", "не удалось прочитать список версий")};
    case HistoryFault::VersionNotRead:
        return {QT_TRANSLATE_NOOP("History", "не удалось прочитать версию")};
    case HistoryFault::NotTrashed:
        return {QT_TRANSLATE_NOOP("History", "не удалось переместить запись в корзину")};
    case HistoryFault::TrashNotRead:
        return {QT_TRANSLATE_NOOP("History", "не удалось прочитать корзину")};
    case HistoryFault::NotRestored:
        return {QT_TRANSLATE_NOOP("History", "не удалось восстановить запись из корзины")};
    case HistoryFault::NotInTrash:
        return {QT_TRANSLATE_NOOP("History", "запись не найдена в корзине"), true};
    case HistoryFault::BodyFileThere:
        return {QT_TRANSLATE_NOOP("History", "файл записи с таким именем уже есть"), true};
    case HistoryFault::TrashNotEmptied:
        return {QT_TRANSLATE_NOOP("History", "не удалось очистить корзину")};
    case HistoryFault::RecoveryNotKept:
        return {QT_TRANSLATE_NOOP("History", "не удалось сохранить текст для восстановления")};
    case HistoryFault::RecoveriesNotRead:
        return {QT_TRANSLATE_NOOP("History", "не удалось прочитать тексты для восстановления")};
    case HistoryFault::RecoveryNotFound:
        return {QT_TRANSLATE_NOOP("History", "текст для восстановления не найден"), true};
    case HistoryFault::RecoveryIsLink:
        return {QT_TRANSLATE_NOOP(
                    "History",
                    "текст для восстановления — символическая ссылка, Codalune по ней не читает"),
                true};
    case HistoryFault::RecoveryNotRead:
        return {QT_TRANSLATE_NOOP("History", "не удалось прочитать текст для восстановления")};
    case HistoryFault::RecoveryNotRemoved:
        return {QT_TRANSLATE_NOOP("History", "не удалось удалить текст для восстановления")};
    }
    // Reached only by a number outside the enum, which the cast in HistoryCause would let through.
    // It is then treated like None.
    return {};
}

// Falls back to a static empty string, so the returned reference stays valid even when the name is
// absent. With one name given, index 1 yields "" rather than a read past the end. A name that is
// found is still owned by the caller's vector.
const std::string& NameAt(const std::vector<std::string>& names, std::size_t i) {
    static const std::string none;
    return i < names.size() ? names[i] : none;
}

// The lower fault's own sentence: a file fault's reason, or a .codalune/ step's.
std::string FileCause(const base::Cause* cause) {
    // Reads kind as a base::FileFault, so it fits only a cause made for a file fault. A null cause
    // gives an empty reason, leaving the outer sentence with a gap but not failing.
    return cause ? base::fs::Reason(static_cast<base::FileFault>(cause->kind), cause->error)
                 : std::string();
}
// Reads kind as a history fault. The result has no closing full stop when it is one of the step
// sentences above, so the patterns that take it add their own.
std::string HistoryCause(const base::Cause* cause) {
    return cause ? HistoryFaultText(static_cast<HistoryFault>(cause->kind), cause->error)
                 : std::string();
}

// Reads kind as a store::IndexFault; the errno goes along, though only some index faults show it.
std::string IndexCause(const base::Cause* cause) {
    return cause ? IndexFaultText(static_cast<store::IndexFault>(cause->kind), cause->error)
                 : std::string();
}

// Unlike the other three helpers, this one reads detail, not kind, and hands on the names and the
// nested cause. StoreFaultText calls it in turn, so a chain of store faults is unfolded one level
// per call. The pointer is only borrowed: the outer cause must live until the text is built.
std::string StoreCause(const base::Cause* cause) {
    return cause ? StoreFaultText(static_cast<Why>(cause->detail), cause->error, cause->names,
                                  cause->cause.get())
                 : std::string();
}

// An empty group leaves the group out: ("", "a") gives only that record "a" already exists, while
// ("g", "a") names both. The sentence brings its own full stop, which NameTakenBodyShared relies
// on.
std::string Taken(std::string_view group, std::string_view name) {
    if (group.empty())
        return Format(Tr("Notebook", "уже есть запись %1."), {Quoted(name)});
    return Format(Tr("Notebook", "в группе %1 уже есть запись %2."), {Quoted(group), Quoted(name)});
}

// Puts a full stop after why and then says the old contents are unchanged. Pass a reason without a
// stop of its own, and use this only for faults that leave the file as it was.
std::string Untouched(const std::string& why) {
    return Format(Tr("Notebook", "%1. Прежнее содержимое файла не изменено."), {why});
}

} // namespace

std::string HistoryFaultText(HistoryFault fault, int error) {
    if (fault == HistoryFault::System)
        return base::fs::ErrorText(error);
    // Borrows the file layer's sentence so that both layers describe this the same way; the errno
    // passed in is ignored.
    if (fault == HistoryFault::BodyOutside)
        return base::fs::Reason(base::FileFault::Outside, 0);
    const Step step = StepOf(fault);
    if (!step.what)
        return {};
    const std::string failed = Tr("History", step.what);
    // With error 0 there is no system reason to add. VersionNotRead with 0 gives just its
    // sentence; with 13 it continues with ": " and the system's text for 13.
    if (step.plain || error == 0)
        return failed;
    // This value in the error slot stands for a link leading out of the notebook and gets its own
    // explanation. It has to be tested before the general pattern below, which would hand it to
    // ErrorText as an ordinary errno. Plain steps have returned by now and never show it.
    if (error == store::history::detail::kLeadsOutOfNotebook)
        return Format(Tr("History", "%1: папка в .codalune — символическая ссылка за "
                                    "пределы записной книжки, Codalune не работает с "
                                    "файлами в ней"),
                      {failed});
    return Format(Tr("History", "%1: %2"), {failed, base::fs::ErrorText(error)});
}

// The sentences written here end without a full stop because StoreFaultText sets them inside
// patterns such as "codalune.cdl: %1.", which close the sentence. Only System and Outside make use
// of error.
std::string IndexFaultText(store::IndexFault fault, int error) {
    switch (fault) {
    case store::IndexFault::None:
        return {};
    case store::IndexFault::System:
        return base::fs::ErrorText(error);
    case store::IndexFault::Outside:
        return base::fs::Reason(base::FileFault::Outside, error);
    case store::IndexFault::NotFound:
        return Tr("IndexFile", "файл не найден");
    case store::IndexFault::ChangedOutside:
        return Tr("IndexFile", "файл изменён другой программой во время изменения");
    case store::IndexFault::CreatedMeanwhile:
        return Tr("IndexFile", "файл тем временем создан другой программой");
    }
    return {};
}

std::string IndexDamageText(const std::optional<store::IndexDamage>& damage) {
    if (!damage)
        return {};
    return Format(Tr("IndexFile",
                     "файл повреждён: нулевой байт в позиции %1 (строка %2); записи после "
                     "этого места не прочитаны, при записи файла они сохраняются без "
                     "изменений"),
                  {std::to_string(damage->Offset), std::to_string(damage->Line)});
}

// A switch without a default, so that a kind without a sentence does not compile quietly.
std::string StoreFaultText(Why why, int error, const std::vector<std::string>& names,
                           const base::Cause* cause) {
    // Names go by position, and their meaning depends on the Why: for NameTaken the group is first
    // and the record second, for most others the first is the only one used. A missing name shows
    // as empty text.
    const std::string& first = NameAt(names, 0);
    const std::string& second = NameAt(names, 1);
    // The error parameter is read directly in four cases only: BodyInTheWayUnread,
    // BodiesNotSynced, BodyNotRenamed, and ExportFileFailed without a cause. In the others an
    // errno reaches the text only through the cause, so filling in error alone adds nothing to
    // them.
    switch (why) {
    case Why::None:
        return {};
    case Why::IndexNotOpened:
        return Format(Tr("Notebook", "codalune.cdl: %1."), {IndexCause(cause)});
    case Why::IndexNotWritten:
        return Format(Tr("Notebook", "не удалось записать codalune.cdl: %1."), {IndexCause(cause)});
    case Why::IndexBusy:
        return Tr("Notebook", "codalune.cdl занят другой программой Codalune.");
    case Why::BadCharacter:
        return Tr("Notebook", "в названии недопустимый знак.");
    case Why::BadCharacterRemove:
        return Tr("Notebook", "в названии недопустимый знак. Удалите её вручную из codalune.cdl.");
    case Why::BodyOutside:
        return Format(Tr("Notebook", "%1."), {FileCause(cause)});
    case Why::BodyNotCreated:
        return Format(Tr("Notebook", "файл не удалось создать: %1."), {FileCause(cause)});
    case Why::BodyNotOpened:
        return Format(Tr("Notebook", "файл не удалось открыть: %1."), {FileCause(cause)});
    case Why::BodyGoneOutside:
        return Tr("Notebook", "файл удалён или переименован другой программой.");
    case Why::BodyChangedOutside:
        return Tr("Notebook", "файл изменён другой программой после того, как был "
                              "открыт или сохранён здесь.");
    // This case and the next two share the closing words of Untouched but take the reason from
    // different places: the errno here, a file fault for BodyNotReplaced, a history fault for
    // BodyNotSaved. A cause attached to this one is not shown.
    case Why::BodyInTheWayUnread:
        return Untouched(base::fs::ErrorText(error));
    case Why::BodyNotReplaced:
        return Untouched(FileCause(cause));
    // If keeping the previous version failed, the cause is VersionNotKept. With errno 28 the text
    // reads: the previous version could not be saved, the system's reason for 28, then the
    // assurance that the file is unchanged.
    case Why::BodyNotSaved:
        return Untouched(HistoryCause(cause));
    case Why::HistoryStep:
        return Format(Tr("Notebook", "%1."), {HistoryCause(cause)});
    case Why::RecordNotTrashed:
        return Format(Tr("Notebook", "запись %1: %2."), {Quoted(first), HistoryCause(cause)});
    case Why::GroupsAppeared:
        return Tr("Notebook", "в codalune.cdl появились группы. Перезапустите программу.");
    case Why::GroupGone:
        return Format(Tr("Notebook", "группы %1 больше нет в codalune.cdl."), {Quoted(first)});
    // Expects the names as group, then record. For a record outside any group the first entry must
    // still be there, as an empty string, or the record's name would be taken for a group.
    case Why::NameTaken:
        return Taken(first, second);
    // Taken already ends in a full stop, so the pattern joins the second sentence with just a
    // space.
    case Why::NameTakenBodyShared:
        return Format(Tr("Notebook", "%1 У двух записей был бы один файл."),
                      {Taken(first, second)});
    case Why::BodyFileInFiles:
        return Format(Tr("Notebook", "файл записи %1 уже есть в папке files."), {Quoted(first)});
    case Why::BodyNotWrittenNamed:
        return Format(Tr("Notebook", "%1: %2."), {Quoted(first), FileCause(cause)});
    case Why::BodiesNotSynced:
        return Format(Tr("Notebook", "%1."), {base::fs::ErrorText(error)});
    case Why::OutOfMemory:
        return Tr("Notebook", "не хватило памяти.");
    // The sentence opens with a pronoun and does not say what it is about, so it reads properly
    // only after words that name the subject. LineNotChanged and LineNotMoved are built the same
    // way.
    case Why::KeyNotFound:
        return Tr("Notebook", "её ключ не найден в codalune.cdl.");
    case Why::StaleList:
        return Tr("Notebook", "список записей не совпадает с codalune.cdl (файл изменён "
                              "другой программой). Список обновлён.");
    case Why::SameRecordName:
        return Tr("Notebook", "у записи уже это имя.");
    case Why::SameGroupName:
        return Tr("Notebook", "у группы уже это имя.");
    case Why::BodyFileThere:
        return Format(Tr("Notebook", "файл %1 уже есть (тело другой записи или чужой файл)."),
                      {first});
    case Why::BodyNotRenamed:
        return Format(Tr("Notebook", "файл записи не переименован: %1."),
                      {base::fs::ErrorText(error)});
    case Why::LineNotChanged:
        return Tr("Notebook", "её строку в codalune.cdl не удалось изменить.");
    case Why::LineNotMoved:
        return Tr("Notebook", "её строку в codalune.cdl не удалось перенести.");
    case Why::AlreadyInGroup:
        return Format(Tr("Notebook", "запись уже в группе %1."), {Quoted(first)});
    case Why::GroupTaken:
        return Format(Tr("Notebook", "группа %1 уже есть."), {Quoted(first)});
    case Why::NotInTrash:
        return Tr("Notebook", "записи больше нет в корзине.");
    // The pattern has no full stop because the nested sentence from StoreCause is expected to
    // bring one. NameRefusedNamed and ExportRecordNotRead follow the same rule.
    case Why::GroupNotMade:
        return Format(Tr("Import", "%1: %2"), {Quoted(first), StoreCause(cause)});
    case Why::NameLostCharacters:
        return Format(Tr("Import", "в имени файла знаки, которых нет в кодировке Windows-1251: %1"),
                      {first});
    case Why::SourceNameTaken:
        return Tr("Import", "запись с таким именем уже есть");
    case Why::SourceNotOpened:
        return Tr("Import", "файл не удалось открыть");
    case Why::SourceNotRead:
        return Tr("Import", "файл не удалось прочитать");
    case Why::ImportNeedsGroup:
        return Tr("Import", "в записной книжке есть группы: укажите группу для записей.");
    case Why::ImportNotAll:
        return Tr("Import", "не все файлы можно импортировать (см. список).");
    case Why::ExportBadCharacter:
        return Tr("Export", "в названии недопустимый знак.");
    case Why::ExportBodyNotRead:
        return Format(Tr("Export", "%1."), {FileCause(cause)});
    case Why::ExportNoGroup:
        return Format(Tr("Export", "группы %1 нет."), {Quoted(first)});
    case Why::ExportNoRecord:
        return Format(Tr("Export", "записи %1 нет."), {Quoted(first)});
    // For names {"a"} and a cause whose detail is ExportBodyNotRead, StoreCause calls
    // StoreFaultText again, which turns the file fault beneath it into a reason with a full stop.
    // The result is the quoted "a", a colon and that reason.
    case Why::ExportRecordNotRead:
        return Format(Tr("Export", "%1: %2"), {Quoted(first), StoreCause(cause)});
    case Why::ExportFileThere:
        return Format(Tr("Export", "%1: такой файл уже есть."), {Quoted(first)});
    // A cause takes precedence over error; the errno is used only when no cause is attached.
    case Why::ExportFileFailed:
        // The file (or folder) and why the system refused it: "«x.pb»: нет места на диске."
        return Format(Tr("Export", "%1: %2."),
                      {Quoted(first), cause ? FileCause(cause) : base::fs::ErrorText(error)});
    case Why::ExportFolderNotEmpty:
        return Format(Tr("Export", "%1: папка не пуста."), {Quoted(first)});
    case Why::ExportFileNotRead:
        return Format(Tr("Export", "%1: файл не удалось прочитать."), {Quoted(first)});
    case Why::PdfNotPainted:
        return Tr("Print", "страницы PDF не удалось нарисовать.");
    // Puts the refused name in front of the rule it broke. For "a=b" with a cause whose detail is
    // RecordNameEquals, the text is the quoted name, a colon, and the sentence about the "=" sign.
    // The rule sentences below are whole sentences with a capital letter, so they also stand
    // alone.
    case Why::NameRefusedNamed:
        return Format(Tr("Notebook", "%1: %2"), {Quoted(first), StoreCause(cause)});
    case Why::RecordNameEmpty:
        return Tr("Notebook", "Введите имя записи: пустое имя не подходит.");
    case Why::RecordNameBlankAtEnd:
        return Tr("Notebook", "Имя записи не может начинаться или кончаться пробелом.");
    case Why::RecordNameCommentStart:
        return Tr("Notebook", "Имя записи не может начинаться со знака «;» или «[».");
    case Why::RecordNameEquals:
        return Tr("Notebook", "Имя записи не может содержать знак «=».");
    case Why::RecordNameControl:
        return Tr("Notebook", "Имя записи не может содержать переводы строки и управляющие знаки.");
    case Why::RecordNameFileCharacter:
        return Tr("Notebook", "Имя записи не может содержать знаки / \\ < > : \" | ? *");
    case Why::RecordNameDots:
        return Tr("Notebook", "Имена «.» и «..» не подходят для записи.");
    // The only one of the name rules that shows the name itself, so names must hold it; the rest
    // ignore names, error and cause.
    case Why::RecordNameDevice:
        return Format(Tr("Notebook", "Имя %1 занято Windows для устройства (CON, PRN, AUX, NUL, "
                                     "COM1–COM9, LPT1–LPT9, также с любым расширением): такой "
                                     "файл там не создать."),
                      {Quoted(first)});
    case Why::RecordNameTooLong:
        return Tr("Notebook", "Имя записи слишком длинное для имени файла.");
    case Why::GroupNameEmpty:
        return Tr("Notebook", "Введите имя группы: пустое имя не подходит.");
    case Why::GroupNameBlankAtEnd:
        return Tr("Notebook", "Имя группы не может начинаться или кончаться пробелом.");
    case Why::GroupNameCommentStart:
        return Tr("Notebook", "Имя группы не может начинаться со знака «;» или «[».");
    case Why::GroupNameBracket:
        return Tr("Notebook", "Имя группы не может содержать знак «]».");
    case Why::GroupNameEquals:
        return Tr("Notebook", "Имя группы не может содержать знак «=».");
    case Why::GroupNameControl:
        return Tr("Notebook", "Имя группы не может содержать переводы строки и управляющие знаки.");
    }
    // Reached only when why holds a number outside the enum, as the cast from detail in StoreCause
    // could produce. The caller then gets an empty text, the same as for None.
    return {};
}

} // namespace session
