#pragma once

// The one way from a failed store operation to the sentence the program shows for it, for the
// windows and the command line alike: every message about a failure takes its reason from here,
// never from the result itself. A reason is a whole sentence part in Windows-1251 ("файл не
// удалось открыть: нет доступа."), to stand as %2 in the caller's own sentence
// ("Запись %1 не открыта: %2").

#include "base/result.h"
#include "store/fault.h"
#include "store/history.h"
#include "store/index_file.h"

#include <optional>
#include <string>
#include <vector>

namespace session {

// The sentence of a store fault told by why, with its names, errno and the lower fault kept
// with it (null when none was).
std::string StoreFaultText(store::Why why, int error, const std::vector<std::string>& names,
                           const base::Cause* cause);

// Why the index file could not be opened or written; "" for none.
std::string IndexFaultText(store::IndexFault fault, int error);
inline std::string FaultText(const base::StatusOf<store::IndexFault>& failed) {
    return IndexFaultText(failed.fault(), failed.error());
}

// The damage the index file's reader met, as a phrase; "" for none.
std::string IndexDamageText(const std::optional<store::IndexDamage>& damage);

template <typename T> std::string FaultText(const store::Result<T>& failed) {
    return StoreFaultText(static_cast<store::Why>(failed.detail()), failed.error(), failed.names(),
                          failed.cause());
}

// The fault of a step in .codalune/ as a phrase: "не удалось сохранить прежнюю версию: нет
// места на диске". Every kind has one.
std::string HistoryFaultText(store::history::Fault fault, int error);
template <typename T> std::string FaultText(const store::history::Result<T>& failed) {
    return HistoryFaultText(failed.fault(), failed.error());
}

} // namespace session
