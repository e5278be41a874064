#pragma once

// The outcome of an operation that can fail: a value, or a fault. A fault is a kind (what went
// wrong, for the caller to act on: refresh a stale list, ask for another name ...) and its data:
// the errno behind it (0 when the system was not asked) and the names a message about it shows
// (a record, a group, a file; Windows-1251). No text is made here: the program turns a fault
// into a whole sentence of its own (i18n::Format with %1, %2 ... for the names), so no message
// is ever glued together from fragments.
//
// Each layer names its own kinds (base::FileFault for the file system, the store its own) as an
// enum class whose first enumerator is None; a layer that passes another's fault on gives it its
// own kind and keeps the errno and the names (Failed(kind, cause)), or keeps the lower fault
// whole beside its own (Because), where the sentence tells both.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace base {

// The faults of the file system (base/file_system.h).
enum class FileFault : std::uint8_t {
    None,
    System,  // the system refused: error() is the errno, names() the path
    Outside, // the path, or a link on the way, leads out of the folder it must stay in
};

// A fault kept whole inside another's result: its kind and detail as the numbers of its layer's
// enums (the fault that keeps it knows which), its errno and names, and what it kept in turn.
struct Cause {
    int kind = 0;
    int detail = 0;
    int error = 0;
    std::vector<std::string> names;
    std::shared_ptr<const Cause> cause;
};

template <typename T, typename Kind = FileFault> class [[nodiscard]] Result {
    static_assert(std::is_enum_v<Kind> && Kind{} == Kind::None,
                  "a fault kind is an enum whose first enumerator is None");

public:
    Result(T value) : m_value(std::move(value)) {}

    static Result Failed(Kind kind, int error = 0, std::vector<std::string> names = {}) {
        Result r{T{}};
        r.m_kind = kind;
        r.m_error = error;
        r.m_names = std::move(names);
        return r;
    }
    // cause's fault passed on as this kind, its errno and names kept.
    template <typename U, typename K> static Result Failed(Kind kind, const Result<U, K>& cause) {
        return Failed(kind, cause.error(), cause.names());
    }
    // cause's fault of the same kind, for a result of another value type: all of it.
    template <typename U> static Result FailedAs(const Result<U, Kind>& cause) {
        Result r = Failed(cause.fault(), cause.error(), cause.names());
        r.m_detail = cause.detail();
        r.m_cause = cause.SharedCause();
        return r;
    }

    // The fault with a detail: a finer id of the layer's own (an enum), for a kind whose callers
    // act alike on faults the user is told of in different sentences.
    template <typename Detail> Result Told(Detail detail) && {
        m_detail = static_cast<int>(detail);
        return std::move(*this);
    }
    // The fault with a lower one kept whole beside it.
    template <typename U, typename K> Result Because(const Result<U, K>& lower) && {
        m_cause = std::make_shared<const Cause>(lower.AsCause());
        return std::move(*this);
    }
    Result Because(Cause lower) && {
        m_cause = std::make_shared<const Cause>(std::move(lower));
        return std::move(*this);
    }

    bool ok() const { return m_kind == Kind::None; }
    explicit operator bool() const { return ok(); }
    Kind fault() const { return m_kind; }
    int error() const { return m_error; }
    const std::vector<std::string>& names() const { return m_names; }
    // The i-th name, "" when the fault has fewer.
    const std::string& name(std::size_t i) const {
        static const std::string none;
        return i < m_names.size() ? m_names[i] : none;
    }

    int detail() const { return m_detail; }
    // The lower fault kept beside this one; null when none was.
    const Cause* cause() const { return m_cause.get(); }
    const std::shared_ptr<const Cause>& SharedCause() const { return m_cause; }
    Cause AsCause() const {
        return {static_cast<int>(m_kind), m_detail, m_error, m_names, m_cause};
    }

    const T& value() const& { return m_value; }
    T& value() & { return m_value; }
    // By value, so that `for (auto& x : Make().value())` does not outlive the temporary.
    T value() && { return std::move(m_value); }

private:
    T m_value;
    Kind m_kind = Kind::None;
    int m_error = 0;
    std::vector<std::string> m_names;
    int m_detail = 0;
    std::shared_ptr<const Cause> m_cause;
};

// The value of an operation that answers nothing but whether it worked.
struct Done {};
template <typename Kind = FileFault> using StatusOf = Result<Done, Kind>;
using Status = StatusOf<>;

template <typename Kind = FileFault> StatusOf<Kind> Succeeded() {
    return StatusOf<Kind>(Done{});
}

} // namespace base
