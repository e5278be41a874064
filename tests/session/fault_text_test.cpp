/*
 * Compares the Russian texts made from failed store and history results with the exact sentences
 * expected. Most of the work is in two tables: one row is one kind of fault with its errno, names
 * and lower cause, and the test function turns it into text and back to Unicode. The store table
 * goes through StoreFaultText, the history table through HistoryFaultText. A separate test builds
 * real results, hands a fault from one to another and reads the text with FaultText, so that the
 * way a cause travels is checked as well as the wording.
 */
#include "session/fault_text.h"

#include "base/codepage.h"
#include "store/fault.h"
#include "store/history.h"
#include "store/history_files.h"

#include <QTest>

#include <cerrno>

using store::Fault;
using store::Why;

namespace {

// Names are handed to the text functions in the code page's bytes, not in UTF-8. A Cyrillic name
// in a table has to go through here, while plain ASCII such as "a" is the same in both and is
// written directly.
std::string A(const char8_t* utf8) {
    return codepage::Ansi(utf8);
}

// A failed store result as the store makes it, for the table below.
struct Case {
    // why picks the sentence, error is an errno or 0, and names fill the sentence in their order.
    // The defaults are needed too, since a metatype must be default constructible.
    Why why = Why::None;
    int error = 0;
    std::vector<std::string> names;
    // Null when nothing lies beneath the fault. Table values are copied, and the copies share this
    // one constant cause.
    std::shared_ptr<const base::Cause> cause;
};

// The values are, in order: the fault's number, the Why beneath it, the errno, the names and the
// next lower cause. A file fault has no Why, names or lower cause of its own.
base::Cause FileCause(base::FileFault fault, int error) {
    return {static_cast<int>(fault), 0, error, {}, nullptr};
}
// The same shape with a number from another enum. Nothing among the five values tells which enum
// it is, so a row must pair the cause with a fitting Why: BodyNotCreated with a file cause,
// HistoryStep with a history cause.
base::Cause HistoryCause(store::history::Fault fault, int error) {
    return {static_cast<int>(fault), 0, error, {}, nullptr};
}

} // namespace

// At global scope because the macro specialises a Qt template. Case can still be named here, since
// an unnamed namespace is visible in the rest of its file.
Q_DECLARE_METATYPE(Case)

class FaultTextTest : public QObject {
    Q_OBJECT

private slots:
    // The functions ending in _data fill the tables of their namesakes. causeTravelsWithTheResult
    // has none and runs once.
    void storeFaultsAreToldAsSentences_data();
    void storeFaultsAreToldAsSentences();
    void causeTravelsWithTheResult();
    void historyFaultsAreToldAsSentences_data();
    void historyFaultsAreToldAsSentences();
};

void FaultTextTest::storeFaultsAreToldAsSentences_data() {
    QTest::addColumn<Case>("fault");
    QTest::addColumn<QString>("sentence");
    // An empty pair of braces in the cause's place makes an empty optional, which leaves the
    // pointer null. That is how a row says there is no lower fault.
    const auto row = [](const char* tag, Why why, int error, std::vector<std::string> names,
                        std::optional<base::Cause> cause, const char8_t* sentence) {
        Case c{why, error, std::move(names), nullptr};
        if (cause)
            c.cause = std::make_shared<const base::Cause>(std::move(*cause));
        QTest::newRow(tag) << c << QString::fromUtf8(sentence);
    };
    // Outside has a sentence of its own and needs no errno. System has none, so its text comes
    // from the errno: ENOSPC reads as no space on the disk in the rows that use "full".
    const auto outside = FileCause(base::FileFault::Outside, 0);
    const auto full = FileCause(base::FileFault::System, ENOSPC);
    // A Cyrillic name, so that the rows using it also check that a name comes through the code
    // page unharmed.
    const std::string group = A(u8"Мои записи");

    row("index busy", Why::IndexBusy, 0, {}, {},
        u8"codalune.cdl занят другой программой Codalune.");
    row("bad character", Why::BadCharacter, 0, {}, {}, u8"в названии недопустимый знак.");
    // The same reason as in the row above, with advice added: the two kinds differ in what the
    // user is told to do.
    row("bad character, remove", Why::BadCharacterRemove, 0, {}, {},
        u8"в названии недопустимый знак. Удалите её вручную из codalune.cdl.");
    row("body outside", Why::BodyOutside, 0, {}, outside,
        u8"символическая ссылка ведёт за пределы папки записей.");
    row("body not created", Why::BodyNotCreated, 0, {}, full,
        u8"файл не удалось создать: нет места на диске.");
    // Two parts are joined here: the sentence for the kind, then after a colon the text of the
    // errno found in the cause.
    row("body not opened", Why::BodyNotOpened, 0, {}, FileCause(base::FileFault::System, EACCES),
        u8"файл не удалось открыть: нет доступа.");
    row("body gone", Why::BodyGoneOutside, 0, {}, {},
        u8"файл удалён или переименован другой программой.");
    row("body changed", Why::BodyChangedOutside, 0, {}, {},
        u8"файл изменён другой программой после того, как был открыт или сохранён здесь.");
    // The errno is given directly and there is no cause. The next row reaches the very same
    // sentence with the errno inside a file cause, so both ways of carrying it are covered.
    row("unreadable in the way", Why::BodyInTheWayUnread, ENOSPC, {}, {},
        u8"нет места на диске. Прежнее содержимое файла не изменено.");
    row("not replaced", Why::BodyNotReplaced, 0, {}, full,
        u8"нет места на диске. Прежнее содержимое файла не изменено.");
    // Three parts: the history fault's text, the errno's text after a colon, and a closing
    // sentence that belongs to BodyNotSaved.
    row("not saved", Why::BodyNotSaved, 0, {},
        HistoryCause(store::history::Fault::VersionNotKept, ENOSPC),
        u8"не удалось сохранить прежнюю версию: нет места на диске. Прежнее содержимое файла не "
        u8"изменено.");
    // The cause carries ENOENT, yet its text is not added: that the record is not in the trash
    // already says it.
    row("history step", Why::HistoryStep, 0, {},
        HistoryCause(store::history::Fault::NotInTrash, ENOENT), u8"запись не найдена в корзине.");
    row("record not trashed", Why::RecordNotTrashed, 0, {"a"},
        HistoryCause(store::history::Fault::NotTrashed, ENOSPC),
        u8"запись «a»: не удалось переместить запись в корзину: нет места на диске.");
    row("groups appeared", Why::GroupsAppeared, 0, {}, {},
        u8"в codalune.cdl появились группы. Перезапустите программу.");
    row("group gone", Why::GroupGone, 0, {group}, {},
        u8"группы «Мои записи» больше нет в codalune.cdl.");
    // The names are the group, then the record. An empty group stands for the top section, and the
    // words about a group are left out. The next row has the same kind with a group named.
    row("taken, top section", Why::NameTaken, 0, {"", "a"}, {}, u8"уже есть запись «a».");
    row("taken in a group", Why::NameTaken, 0, {group, "a"}, {},
        u8"в группе «Мои записи» уже есть запись «a».");
    row("body shared", Why::NameTakenBodyShared, 0, {"g", "a"}, {},
        u8"в группе «g» уже есть запись «a». У двух записей был бы один файл.");
    row("body file in files", Why::BodyFileInFiles, 0, {"a"}, {},
        u8"файл записи «a» уже есть в папке files.");
    row("body not written", Why::BodyNotWrittenNamed, 0, {"a"}, full, u8"«a»: нет места на диске.");
    // Here again the errno sits in the result itself, with no cause to take it from.
    row("bodies not synced", Why::BodiesNotSynced, EIO, {}, {}, u8"ошибка ввода-вывода.");
    row("out of memory", Why::OutOfMemory, 0, {}, {}, u8"не хватило памяти.");
    row("key not found", Why::KeyNotFound, 0, {}, {}, u8"её ключ не найден в codalune.cdl.");
    row("stale list", Why::StaleList, 0, {}, {},
        u8"список записей не совпадает с codalune.cdl (файл изменён другой программой). Список "
        u8"обновлён.");
    row("same record name", Why::SameRecordName, 0, {}, {}, u8"у записи уже это имя.");
    row("same group name", Why::SameGroupName, 0, {}, {}, u8"у группы уже это имя.");
    row("body file there", Why::BodyFileThere, 0, {"files/b.txt"}, {},
        u8"файл files/b.txt уже есть (тело другой записи или чужой файл).");
    row("body not renamed", Why::BodyNotRenamed, ENOSPC, {}, {},
        u8"файл записи не переименован: нет места на диске.");
    row("line not changed", Why::LineNotChanged, 0, {}, {},
        u8"её строку в codalune.cdl не удалось изменить.");
    row("line not moved", Why::LineNotMoved, 0, {}, {},
        u8"её строку в codalune.cdl не удалось перенести.");
    row("already in group", Why::AlreadyInGroup, 0, {"g"}, {}, u8"запись уже в группе «g».");
    row("group taken", Why::GroupTaken, 0, {"g"}, {}, u8"группа «g» уже есть.");
    row("not in trash", Why::NotInTrash, 0, {}, {}, u8"записи больше нет в корзине.");
    // The lower fault is itself one of the store's, so it is told by its Why, OutOfMemory. The
    // outer kind adds just the quoted name in front.
    row("group not made", Why::GroupNotMade, 0, {"g"},
        base::Cause{static_cast<int>(Fault::IndexNotWritten),
                    static_cast<int>(Why::OutOfMemory),
                    0,
                    {},
                    nullptr},
        u8"«g»: не хватило памяти.");
    // Each level keeps its own names: the sentence inside quotes "con.pb" from this cause, while
    // the prefix in the row below quotes "x" from the outer fault.
    const base::Cause device{static_cast<int>(Fault::NameRefused),
                             static_cast<int>(Why::RecordNameDevice),
                             0,
                             {"con.pb"},
                             nullptr};
    row("name refused, named", Why::NameRefusedNamed, 0, {"x"}, device,
        u8"«x»: Имя «con.pb» занято Windows для устройства (CON, PRN, AUX, NUL, COM1–COM9, "
        u8"LPT1–LPT9, также с любым расширением): такой файл там не создать.");
    // The refusals of record and group names are whole sentences that start with a capital. When
    // one is told inside another, as in the row above, the capital stays.
    row("record name empty", Why::RecordNameEmpty, 0, {}, {},
        u8"Введите имя записи: пустое имя не подходит.");
    row("record name blank", Why::RecordNameBlankAtEnd, 0, {}, {},
        u8"Имя записи не может начинаться или кончаться пробелом.");
    row("record name comment", Why::RecordNameCommentStart, 0, {}, {},
        u8"Имя записи не может начинаться со знака «;» или «[».");
    row("record name equals", Why::RecordNameEquals, 0, {}, {},
        u8"Имя записи не может содержать знак «=».");
    row("record name control", Why::RecordNameControl, 0, {}, {},
        u8"Имя записи не может содержать переводы строки и управляющие знаки.");
    row("record name file character", Why::RecordNameFileCharacter, 0, {}, {},
        u8"Имя записи не может содержать знаки / \\ < > : \" | ? *");
    row("record name dots", Why::RecordNameDots, 0, {}, {},
        u8"Имена «.» и «..» не подходят для записи.");
    row("record name too long", Why::RecordNameTooLong, 0, {}, {},
        u8"Имя записи слишком длинное для имени файла.");
    row("group name empty", Why::GroupNameEmpty, 0, {}, {},
        u8"Введите имя группы: пустое имя не подходит.");
    row("group name blank", Why::GroupNameBlankAtEnd, 0, {}, {},
        u8"Имя группы не может начинаться или кончаться пробелом.");
    row("group name comment", Why::GroupNameCommentStart, 0, {}, {},
        u8"Имя группы не может начинаться со знака «;» или «[».");
    row("group name bracket", Why::GroupNameBracket, 0, {}, {},
        u8"Имя группы не может содержать знак «]».");
    row("group name equals", Why::GroupNameEquals, 0, {}, {},
        u8"Имя группы не может содержать знак «=».");
    row("group name control", Why::GroupNameControl, 0, {}, {},
        u8"Имя группы не может содержать переводы строки и управляющие знаки.");
    // What goes into the sentence need not be a name: here it is the list of characters that were
    // lost.
    row("lost characters", Why::NameLostCharacters, 0, {"U+2713"}, {},
        u8"в имени файла знаки, которых нет в кодировке Windows-1251: U+2713");
    // These three texts have no full stop at the end, unlike the rows around them. The comparison
    // is exact, so adding one would fail the test.
    row("source name taken", Why::SourceNameTaken, 0, {}, {}, u8"запись с таким именем уже есть");
    row("source not opened", Why::SourceNotOpened, 0, {}, {}, u8"файл не удалось открыть");
    row("source not read", Why::SourceNotRead, 0, {}, {}, u8"файл не удалось прочитать");
    row("import needs a group", Why::ImportNeedsGroup, 0, {}, {},
        u8"в записной книжке есть группы: укажите группу для записей.");
    row("import not all", Why::ImportNotAll, 0, {}, {},
        u8"не все файлы можно импортировать (см. список).");
    row("export bad character", Why::ExportBadCharacter, 0, {}, {},
        u8"в названии недопустимый знак.");
    // The same file cause as in the "body outside" row, under another Why, gives the same
    // sentence.
    row("export body not read", Why::ExportBodyNotRead, 0, {}, outside,
        u8"символическая ссылка ведёт за пределы папки записей.");
    row("export no group", Why::ExportNoGroup, 0, {"g"}, {}, u8"группы «g» нет.");
    row("export no record", Why::ExportNoRecord, 0, {"a"}, {}, u8"записи «a» нет.");
    // Three levels: the record named "a", a body that could not be read, and the file fault with
    // ENOSPC. The middle level adds no words, so the text goes straight from the name to the
    // errno's text.
    row("export record not read", Why::ExportRecordNotRead, 0, {"a"},
        base::Cause{static_cast<int>(Fault::BodyUnavailable),
                    static_cast<int>(Why::ExportBodyNotRead),
                    0,
                    {},
                    std::make_shared<const base::Cause>(full)},
        u8"«a»: нет места на диске.");
    row("export file there", Why::ExportFileThere, 0, {"out/a.pb"}, {},
        u8"«out/a.pb»: такой файл уже есть.");
    row("export file failed", Why::ExportFileFailed, 0, {"out/a.pb"}, full,
        u8"«out/a.pb»: нет места на диске.");
    // The kind of the row before, now with the errno given directly. The name is followed by the
    // reason in both.
    row("export folder failed", Why::ExportFileFailed, EACCES, {"out"}, {},
        u8"«out»: нет доступа.");
    row("export folder not empty", Why::ExportFolderNotEmpty, 0, {"out"}, {},
        u8"«out»: папка не пуста.");
    row("export file not read", Why::ExportFileNotRead, 0, {"a.txt"}, {},
        u8"«a.txt»: файл не удалось прочитать.");
    // A third enum that can fill a cause's first number. It goes with IndexNotOpened and
    // IndexNotWritten in the rows below.
    const auto index = [](store::IndexFault fault, int error) {
        return base::Cause{static_cast<int>(fault), 0, error, {}, nullptr};
    };
    // NotFound has its own words, although ENOENT comes with it. In the next row System takes its
    // words from EACCES.
    row("index not found", Why::IndexNotOpened, 0, {}, index(store::IndexFault::NotFound, ENOENT),
        u8"codalune.cdl: файл не найден.");
    row("index refused", Why::IndexNotOpened, 0, {}, index(store::IndexFault::System, EACCES),
        u8"codalune.cdl: нет доступа.");
    // ELOOP is in the cause but is not told, because Outside explains more than the errno would.
    row("index outside", Why::IndexNotWritten, 0, {}, index(store::IndexFault::Outside, ELOOP),
        u8"не удалось записать codalune.cdl: символическая ссылка ведёт за пределы папки "
        u8"записей.");
    row("index changed", Why::IndexNotWritten, 0, {}, index(store::IndexFault::ChangedOutside, 0),
        u8"не удалось записать codalune.cdl: файл изменён другой программой во время изменения.");
    // ENOENT accompanies this fault, and telling it would contradict the sentence, which says that
    // the file was created. The errno must stay out of the text.
    row("index created meanwhile", Why::IndexNotWritten, 0, {},
        index(store::IndexFault::CreatedMeanwhile, ENOENT),
        u8"не удалось записать codalune.cdl: файл тем временем создан другой программой.");
    row("pdf not painted", Why::PdfNotPainted, 0, {}, {}, u8"страницы PDF не удалось нарисовать.");
}

// Each kind has its whole sentence, with the names, the errno and the lower fault put in.
void FaultTextTest::storeFaultsAreToldAsSentences() {
    QFETCH(Case, fault);
    QFETCH(QString, sentence);
    // The text comes back in the code page's bytes and is made Unicode to be compared. The
    // function borrows the cause through a plain pointer, which is null for many rows and stays
    // valid while the fetched case lives.
    QCOMPARE(codepage::ToQString(
                 session::StoreFaultText(fault.why, fault.error, fault.names, fault.cause.get())),
             sentence);
}

// A fault passed on with FailedAs keeps its sentence, and one kept with Because tells its own
// inside the other's.
void FaultTextTest::causeTravelsWithTheResult() {
    // The chain is built from the bottom: a file result with ENOSPC, then a store result that says
    // the body was not opened and keeps the file fault as its cause.
    const auto read = base::fs::Result<std::string>::Failed(base::FileFault::System, ENOSPC);
    const auto failed = store::Result<std::string>::Failed(Fault::BodyUnavailable)
                            .Told(Why::BodyNotOpened)
                            .Because(read);
    // The failure moves from a result that would hold a string to a status that holds no value.
    // The kind, the Why and the cause must all come along, and the text below shows that they did.
    const store::Status passed = store::Status::FailedAs(failed);
    QCOMPARE(passed.fault(), Fault::BodyUnavailable);
    QCOMPARE(codepage::ToQString(session::FaultText(passed)),
             QString::fromUtf8(u8"файл не удалось открыть: нет места на диске."));
    // One more level: the outer status adds «g» and a colon, followed by the whole sentence of the
    // status beneath, which already includes the errno's text. The full stop appears once.
    const auto outer =
        store::Status::Failed(Fault::NameRefused, 0, {"g"}).Told(Why::GroupNotMade).Because(passed);
    QCOMPARE(codepage::ToQString(session::FaultText(outer)),
             QString::fromUtf8(u8"«g»: файл не удалось открыть: нет места на диске."));
}

void FaultTextTest::historyFaultsAreToldAsSentences_data() {
    QTest::addColumn<store::history::Fault>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("sentence");
    // No names and no cause here: a history fault is told from its kind and one error number.
    const auto row = [](const char* tag, store::history::Fault fault, int error,
                        const char8_t* sentence) {
        QTest::newRow(tag) << fault << error << QString::fromUtf8(sentence);
    };
    // The texts in this table have no full stop, because they also serve as parts of longer
    // sentences. StoreFaultText adds its own, as the "not saved" and "history step" rows show.
    row("system", store::history::Fault::System, ENOSPC, u8"нет места на диске");
    row("body outside", store::history::Fault::BodyOutside, 0,
        u8"символическая ссылка ведёт за пределы папки записей");
    row("version not kept", store::history::Fault::VersionNotKept, ENOSPC,
        u8"не удалось сохранить прежнюю версию: нет места на диске");
    row("versions not carried", store::history::Fault::VersionsNotCarried, ENOSPC,
        u8"не удалось перенести версии: нет места на диске");
    // ENOENT adds nothing to "not found" and is left out. The next row begins with the same words
    // but has ENOSPC, which is told, since there the versions could not be reached at all.
    row("version not found", store::history::Fault::VersionNotFound, ENOENT, u8"версия не найдена");
    row("versions unreachable", store::history::Fault::VersionsUnreachable, ENOSPC,
        u8"версия не найдена: нет места на диске");
    row("version not removed", store::history::Fault::VersionNotRemoved, ENOSPC,
        u8"не удалось удалить версию: нет места на диске");
    row("versions not listed", store::history::Fault::VersionsNotListed, ENOSPC,
        u8"не удалось прочитать список версий: нет места на диске");
    row("version not read", store::history::Fault::VersionNotRead, ENOSPC,
        u8"не удалось прочитать версию: нет места на диске");
    row("not trashed", store::history::Fault::NotTrashed, ENOSPC,
        u8"не удалось переместить запись в корзину: нет места на диске");
    row("trash not read", store::history::Fault::TrashNotRead, ENOSPC,
        u8"не удалось прочитать корзину: нет места на диске");
    row("not restored", store::history::Fault::NotRestored, ENOSPC,
        u8"не удалось восстановить запись из корзины: нет места на диске");
    row("not in trash", store::history::Fault::NotInTrash, ENOENT, u8"запись не найдена в корзине");
    // EEXIST is not told, because the sentence already says that the file is there.
    row("body file there", store::history::Fault::BodyFileThere, EEXIST,
        u8"файл записи с таким именем уже есть");
    row("trash not emptied", store::history::Fault::TrashNotEmptied, ENOSPC,
        u8"не удалось очистить корзину: нет места на диске");
    row("recovery not kept", store::history::Fault::RecoveryNotKept, ENOSPC,
        u8"не удалось сохранить текст для восстановления: нет места на диске");
    row("recoveries not read", store::history::Fault::RecoveriesNotRead, ENOSPC,
        u8"не удалось прочитать тексты для восстановления: нет места на диске");
    row("recovery not found", store::history::Fault::RecoveryNotFound, ENOENT,
        u8"текст для восстановления не найден");
    // The link is explained in words, so ELOOP is not added.
    row("recovery is a link", store::history::Fault::RecoveryIsLink, ELOOP,
        u8"текст для восстановления — символическая ссылка, Codalune по ней не читает");
    row("recovery not read", store::history::Fault::RecoveryNotRead, ENOSPC,
        u8"не удалось прочитать текст для восстановления: нет места на диске");
    row("recovery not removed", store::history::Fault::RecoveryNotRemoved, ENOSPC,
        u8"не удалось удалить текст для восстановления: нет места на диске");
    // A special number from the history code stands where an errno would be. It is told as a link
    // leading out of the notebook, after the usual opening for TrashNotRead. The row uses the
    // named constant, so it does not depend on its value.
    row("folder leads out", store::history::Fault::TrashNotRead,
        store::history::detail::kLeadsOutOfNotebook,
        u8"не удалось прочитать корзину: папка в .codalune — символическая ссылка за пределы "
        u8"записной книжки, Codalune не работает с файлами в ней");
}

// Each kind has its whole sentence, with the errno's text where it tells more.
void FaultTextTest::historyFaultsAreToldAsSentences() {
    QFETCH(store::history::Fault, fault);
    QFETCH(int, error);
    QFETCH(QString, sentence);
    // The result is in the code page's bytes, as with the store's texts, and is compared after
    // conversion.
    QCOMPARE(codepage::ToQString(session::HistoryFaultText(fault, error)), sentence);
}

// No window is needed to make texts, so the main without a GUI is used.
QTEST_GUILESS_MAIN(FaultTextTest)
#include "fault_text_test.moc"
