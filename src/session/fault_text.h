#pragma once

// The one way from a failed store operation to the sentence the program shows for it, for the
// windows and the command line alike: every message about a failure takes its reason from here,
// never from the result itself. A reason is a whole sentence part in Windows-1251 ("файл не
// удалось открыть: нет доступа."), to stand as %2 in the caller's own sentence
// ("Запись %1 не открыта: %2").

#include "store/history.h"
#include "store/notebook.h"

#include <string>

namespace session {

template <typename T> std::string FaultText(const store::Result<T>& failed) {
    return failed.reason();
}

template <typename T> std::string FaultText(const store::history::Result<T>& failed) {
    return store::history::FaultText(failed);
}

} // namespace session
