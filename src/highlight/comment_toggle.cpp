/*
 * Decides once for the whole set of lines whether to comment or uncomment, then edits each line in
 * place.
 */
#include "highlight/comment_toggle.h"

#include "highlight/pb_lexer.h"

#include <algorithm>

namespace highlight {

bool ToggleComment(std::vector<std::string>& lines) {
    const auto hasText = [](const std::string& l) { return Indentation(l).size() < l.size(); };
    const bool anyText = std::any_of(lines.begin(), lines.end(), hasText);
    // One uncommented line is enough to comment them all: "a" and ";b" become ";a" and ";;b", and
    // the next toggle takes one ";" from each.
    const bool allCommented = anyText && std::all_of(lines.begin(), lines.end(), [&](auto& l) {
                                  return !hasText(l) || l[Indentation(l).size()] == ';';
                              });
    for (std::string& l : lines) {
        if (anyText && !hasText(l))
            continue;
        const size_t at = Indentation(l).size();
        if (allCommented)
            l.erase(at, 1);
        else
            l.insert(at, 1, ';');
    }
    return !allCommented;
}

} // namespace highlight
