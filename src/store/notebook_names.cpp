#include "store/notebook.h"

#include "base/codepage.h"
#include "store/notebook_index.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

// The names of records and groups: which ones the index and the body files can hold, here and
// on Windows.


namespace store {
namespace {

bool IsReservedOnWindows(std::string_view name) {
    // The device names hold for the part before the first dot, in any case.
    const std::string stem = codepage::Lower(name.substr(0, name.find('.')));
    static constexpr std::array<std::string_view, 4> kDevices = {"con", "prn", "aux", "nul"};
    if (std::find(kDevices.begin(), kDevices.end(), stem) != kDevices.end())
        return true;
    return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

} // namespace

std::string RecordPath(std::string_view name) {
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return {};
    return std::string(kRecordDirectory) + "/" + codepage::AnsiToUtf8(name) + kRecordFileSuffix;
}

namespace {

Status Refused(Why why, std::vector<std::string> names = {}) {
    return Status::Failed(Fault::NameRefused, 0, std::move(names)).Told(why);
}

} // namespace

Status CheckNewRecordName(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), codepage::IsBlank))
        return Refused(Why::RecordNameEmpty);
    if (codepage::IsBlank(name.front()) || codepage::IsBlank(name.back()))
        return Refused(Why::RecordNameBlankAtEnd);
    // The index file would read these back as another entry: a comment, a group, a key cut at
    // the "=", or two lines.
    if (name.front() == ';' || name.front() == '[')
        return Refused(Why::RecordNameCommentStart);
    if (name.find('=') != std::string_view::npos)
        return Refused(Why::RecordNameEquals);
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return Refused(Why::RecordNameControl);
    // The body file's name: what this system refuses, and what Windows refuses, so that the
    // notebook can be copied there.
    if (name.find_first_of("/\\<>:\"|?*") != std::string_view::npos)
        return Refused(Why::RecordNameFileCharacter);
    if (RecordPath(name).empty())
        return Refused(Why::RecordNameDots);
    if (IsReservedOnWindows(name))
        return Refused(Why::RecordNameDevice, {std::string(name)});
    if (codepage::AnsiToUtf8(name).size() + std::string_view(kRecordFileSuffix).size() > NAME_MAX)
        return Refused(Why::RecordNameTooLong);
    return Succeeded();
}

// A group line is read back like a record line, and "]" ends its name besides.
Status CheckGroupName(std::string_view name) {
    if (std::all_of(name.begin(), name.end(), codepage::IsBlank))
        return Refused(Why::GroupNameEmpty);
    if (codepage::IsBlank(name.front()) || codepage::IsBlank(name.back()))
        return Refused(Why::GroupNameBlankAtEnd);
    // The index file would read these back as another group, a comment or two lines.
    if (name.front() == ';' || name.front() == '[')
        return Refused(Why::GroupNameCommentStart);
    if (name.find(']') != std::string_view::npos)
        return Refused(Why::GroupNameBracket);
    if (name.find('=') != std::string_view::npos)
        return Refused(Why::GroupNameEquals);
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return Refused(Why::GroupNameControl);
    return Succeeded();
}

namespace detail {

// A name a restored record can take: what CheckNewRecordName refuses in the trashed one (a hand
// -written index can hold names that would not read back, or make no body file) replaced by
// "_", the blanks at either end dropped, and room left for a " (2)" that makes it free.
std::string RestorableName(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += static_cast<unsigned char>(c) < 0x20 ||
                       std::string_view("=/\\<>:\"|?*").find(c) != std::string_view::npos
                   ? '_'
                   : c;
    if (!out.empty() && (out.front() == ';' || out.front() == '['))
        out.front() = '_';
    constexpr std::size_t kRoom = sizeof(" (99999)") - 1;
    while (!out.empty() &&
           (codepage::IsBlank(out.back()) ||
            codepage::AnsiToUtf8(out).size() + std::strlen(kRecordFileSuffix) + kRoom > NAME_MAX))
        out.pop_back();
    while (!out.empty() && codepage::IsBlank(out.front()))
        out.erase(0, 1);
    if (out.empty() || out == "." || out == "..")
        out.insert(0, "_");
    return out;
}

} // namespace detail
} // namespace store
