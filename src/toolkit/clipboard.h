#pragma once

// The system clipboard as Codalune uses it: plain text and nothing else, the way an 8-bit
// Windows program sees it (CF_TEXT). What goes on the clipboard is plain Unicode text, which
// other programs read as usual; what comes from it is only its plain text, never a rich or
// HTML form, so a paste brings no fonts or colours into the editor.
//
// Like CF_TEXT, a text ends at its first NUL; line breaks travel as the platform's own.
//
// Texts cross as QString, not as Windows-1251 bytes: a character the code page cannot hold
// stays what it is on its way in or out of the editor (saving the record later names it),
// instead of turning into '?' here, where the user would not notice the loss.

#include <QString>

class QMimeData;

namespace clipboard {

// Replaces the clipboard's contents by text.
void SetText(const QString& text);
// The clipboard's plain text, line breaks as '\n'; empty when it holds no text.
QString GetText();

// What a drag out of the editor carries (plain text only), and the text that a drop or a paste
// takes from mime data: the same rules as GetText.
QMimeData* MimeDataFor(const QString& text);
QString TextOf(const QMimeData* data);

} // namespace clipboard
