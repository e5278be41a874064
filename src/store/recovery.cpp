/*
 * Keeps a record's unsaved text in files under .codalune/recovery and finds, reads and removes
 * them again. Prepare does the work that allocates and leaves finished paths and a header in the
 * slot, so that Write only has to put that header and the body on the disk. ReadRecovery goes the
 * other way, taking the header apart or falling back on the file name, and both ListRecoveries and
 * TakeRecovery are built on it. An id becomes part of a path to read or remove only after
 * IsRecoveryId has accepted it.
 */
#include "store/recovery.h"

#include "base/codepage.h"
#include "base/file_system.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <iterator>
#include <unistd.h>

namespace store::history {
namespace {

using namespace detail;

constexpr char kRecoveryDirectory[] = ".codalune/recovery";
constexpr std::string_view kHeader = "codalune recovery 1\n";

// A file of ours: a name that ends in ".txt" and leaves no directory. A hidden one too, as
// earlier versions named the files of records ".x"; the temporary files end in ".tmp".
bool IsRecoveryId(std::string_view id) {
    // The length is tested first, so the last substr cannot start before the text; ".txt" alone is
    // refused, and the callers may cut four characters off an accepted id.
    return id.size() > 4 && id.find('/') == std::string_view::npos &&
           id.find('\0') == std::string_view::npos && id.substr(id.size() - 4) == ".txt";
}

constexpr std::string_view kTemporaryEnd = ".tmp";

// Takes the group and name lines after the header; false when the file is not one of ours.
bool ParseRecovery(std::string_view text, RecoveredText& out) {
    // substr stops at the end of a shorter file, which then simply compares unequal.
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    text.remove_prefix(kHeader.size());
    const std::size_t groupEnd = text.find('\n');
    if (groupEnd == std::string_view::npos)
        return false;
    const std::size_t nameEnd = text.find('\n', groupEnd + 1);
    if (nameEnd == std::string_view::npos)
        return false;
    // A failure at the name can leave out.group already filled, which is why GuessFromFileName
    // sets both fields anew.
    if (!Unescape(text.substr(0, groupEnd), out.group) ||
        !Unescape(text.substr(groupEnd + 1, nameEnd - groupEnd - 1), out.name))
        return false;
    out.body = std::string(text.substr(nameEnd + 1));
    return true;
}

void GuessFromFileName(std::string_view id, RecoveredText& out) {
    std::string_view stem = id.substr(0, id.size() - 4);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string_view::npos)
        stem = stem.substr(0, dot);
    out.group.clear();
    out.name = codepage::FromQString(QString::fromUtf8(stem.data(), qsizetype(stem.size())));
}

// The temporary file of a writer that was killed half-way: ".<name>.<pid>-<time>.txt.tmp" whose
// process is gone. One of a live process (another Codalune writing now) stays.
bool IsStaleTemporary(std::string_view file) {
    constexpr std::string_view kEnd = ".txt.tmp";
    constexpr std::size_t kStampLength = 25; // see TimeStampName
    // The last 3 stands for a dot, one digit and the dash, the 1 for the leading dot. With at
    // least 37 characters the subtractions below cannot wrap, and rest keeps at least four.
    if (file.size() < 1 + kEnd.size() + kStampLength + 3 || file.front() != '.' ||
        file.substr(file.size() - kEnd.size()) != kEnd)
        return false;
    std::string_view rest = file.substr(0, file.size() - kEnd.size() - kStampLength);
    if (rest.back() != '-')
        return false;
    rest.remove_suffix(1);
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == rest.size())
        return false;
    long pid = 0;
    for (const char c : rest.substr(dot + 1)) {
        if (c < '0' || c > '9' || pid > 1'000'000'000)
            return false;
        pid = pid * 10 + (c - '0');
    }
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH proves that
    // it is gone: EPERM means a live process of another user, whose file must stay. A pid of 0
    // would ask about our own process group, so it is ruled out first.
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Best effort: a folder that cannot be listed or a file that cannot be removed is passed over, and
// the next listing tries again.
void RemoveStaleTemporaries(const std::string& directory) {
    const base::fs::Result<std::vector<base::fs::Entry>> entries = base::fs::List(directory);
    if (!entries)
        return;
    for (const base::fs::Entry& entry : entries.value()) {
        if (IsStaleTemporary(entry.name))
            (void)base::fs::Remove(Join(directory, entry.name));
    }
}

} // namespace

// Everything Write needs is computed here, including the answer of CheckInside, because Write may
// run where allocating is not allowed. The pid and time in the name are fixed here too, so
// repeated writes of one slot go to the same file.
void RecoverySlot::Prepare(std::string_view folder, std::string_view group, std::string_view name,
                           const std::string& bodyPath) {
    m_historyDirectory = Join(folder, kHistoryDirectory);
    m_recoveryDirectory = Join(folder, kRecoveryDirectory);
    std::string stem = BaseNameOf(bodyPath);
    if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, ".txt") == 0)
        stem.resize(stem.size() - 4);
    // The name is only a hint (the record's own is inside); it is cut so that the temporary
    // file's name, a dot and ".tmp" longer, still fits, whatever the record's name.
    const std::string file = FitName(
        VisibleStem(stem), '.' + std::to_string(::getpid()) + '-' + TimeStampName() + ".txt",
        kNameMax - 1 - kTemporaryEnd.size());
    m_path = Join(m_recoveryDirectory, file);
    // The ".tmp" end makes IsRecoveryId refuse this name, so a half-written file is not listed as
    // a recovery; the leading dot is part of what IsStaleTemporary looks for.
    m_temporary = Join(m_recoveryDirectory, '.' + file + std::string(kTemporaryEnd));
    // A recovery folder that leads out of the notebook takes no text.
    m_outside = CheckInside(folder, kRecoveryDirectory);
    // ParseRecovery splits at these line breaks, so the escaped group and name must not contain a
    // raw one.
    m_header = std::string(kHeader) + Escape(group) + '\n' + Escape(name) + '\n';
}

// An unprepared slot answers EINVAL. The first failing step decides the answer and skips the steps
// after it.
int RecoverySlot::Write(const char* bytes, std::size_t size) const noexcept {
    if (m_path.empty())
        return EINVAL;
    if (m_outside != 0)
        return m_outside;
    const int saved = errno;
    // The recovery folder lies inside the history folder, so the outer one has to exist first.
    int error = base::fs::MakeDirectoryNow(m_historyDirectory.c_str());
    if (error == 0)
        error = base::fs::MakeDirectoryNow(m_recoveryDirectory.c_str());
    if (error == 0) {
        // Header and body are handed over as two pieces, which spares the allocation that joining
        // them would need.
        const std::string_view parts[] = {m_header, std::string_view(bytes, size)};
        error = base::fs::ReplaceNow(m_temporary.c_str(), m_path.c_str(),
                                     m_recoveryDirectory.c_str(), parts, std::size(parts));
    }
    errno = saved;
    return error;
}

// The paths stay set, so the slot is still prepared and can be written again.
void RecoverySlot::Clear() const noexcept {
    if (!m_path.empty())
        (void)base::fs::RemoveNow(m_path.c_str());
}

// The slot is dropped without Clear, so the file outlives the call.
Status WriteRecovery(std::string_view folder, std::string_view group, std::string_view name,
                     const std::string& bodyPath, std::string_view bytes) {
    RecoverySlot slot;
    slot.Prepare(folder, group, name, bodyPath);
    if (const int error = slot.Write(bytes.data(), bytes.size()))
        return Status::Failed(Fault::RecoveryNotKept, error);
    return Succeeded();
}

Result<std::vector<Recovery>> ListRecoveries(std::string_view folder) {
    const std::string directory = Join(folder, kRecoveryDirectory);
    std::vector<std::string> names;
    int error = CheckInside(folder, kRecoveryDirectory);
    if (error == 0)
        error = ListNames(directory, names, true);
    if (error != 0)
        return Result<std::vector<Recovery>>::Failed(Fault::RecoveriesNotRead, error);
    // Comes after CheckInside has passed, so nothing is removed through a recovery folder that
    // leads out of the notebook.
    RemoveStaleTemporaries(directory);
    std::vector<Recovery> list;
    for (const std::string& name : names) {
        if (!IsRecoveryId(name))
            continue;
        Result<RecoveredText> text = ReadRecovery(folder, name);
        const base::fs::Result<base::fs::Info> info =
            base::fs::Stat(Join(directory, name), base::fs::Links::NoFollow);
        // A file that vanished since the names were read, or that cannot be read, is left out
        // instead of failing the whole list.
        if (!text || !info || info.value().kind == base::fs::Kind::Missing)
            continue;
        list.push_back({name, text.value().group, text.value().name, info.value().modifiedSeconds,
                        std::int64_t(text.value().body.size())});
    }
    // Times are compared in whole seconds; files written within the same second keep the order
    // ListNames gave them.
    std::stable_sort(list.begin(), list.end(),
                     [](const Recovery& a, const Recovery& b) { return a.written < b.written; });
    return list;
}

Result<RecoveredText> ReadRecovery(std::string_view folder, std::string_view id) {
    if (!IsRecoveryId(id))
        return Result<RecoveredText>::Failed(Fault::RecoveryNotFound, ENOENT);
    std::string bytes;
    const std::string path = Join(Join(folder, kRecoveryDirectory), id);
    // No link is followed: a recovery file is one of ours, never a file elsewhere.
    int error = CheckInside(folder, kRecoveryDirectory);
    if (error == 0)
        error = ReadWholeFile(path, bytes, base::fs::Links::NoFollow);
    if (error == ELOOP)
        return Result<RecoveredText>::Failed(Fault::RecoveryIsLink, error);
    if (error != 0)
        return Result<RecoveredText>::Failed(
            error == ENOENT ? Fault::RecoveryNotFound : Fault::RecoveryNotRead, error);
    RecoveredText text;
    // The bytes are moved only after parsing has failed, as ParseRecovery works on a view into
    // them.
    if (!ParseRecovery(bytes, text)) {
        GuessFromFileName(id, text);
        text.body = std::move(bytes);
    }
    return text;
}

// When the file cannot be removed, the caller gets the error and not the text; the text is then
// still in the file.
Result<RecoveredText> TakeRecovery(std::string_view folder, std::string_view id) {
    Result<RecoveredText> text = ReadRecovery(folder, id);
    if (!text)
        return text;
    if (const Status gone = DiscardRecovery(folder, id); !gone)
        return Result<RecoveredText>::FailedAs(gone);
    return text;
}

Status DiscardRecovery(std::string_view folder, std::string_view id) {
    if (!IsRecoveryId(id))
        return Status::Failed(Fault::RecoveryNotFound, ENOENT);
    const std::string path = Join(Join(folder, kRecoveryDirectory), id);
    if (const base::fs::Status removed = base::fs::Remove(path); !removed) {
        const int error = removed.error();
        return Status::Failed(error == ENOENT ? Fault::RecoveryNotFound : Fault::RecoveryNotRemoved,
                              error);
    }
    // The file is already gone here, so the answer is success whatever the sync does.
    SyncDirectoryOf(path);
    return Succeeded();
}

} // namespace store::history
