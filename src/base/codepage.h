#pragma once

// Windows-1251, the code page of every text Codalune shows or stores.
//
// Texts travel through the program as 8-bit strings of Windows-1251 bytes (std::string) and
// become Unicode only where they meet Qt or the file system. All conversions go through here.

#include <QString>
#include <string>
#include <string_view>

namespace codepage {

// The Unicode character of a Windows-1251 byte. Every byte has one: 0x98, which the code page
// leaves unassigned, stands for U+0098, so that any byte string survives a round trip.
char16_t ToUnicode(unsigned char byte);

// The Windows-1251 byte of a Unicode character, or -1 when the code page cannot hold it.
// kNulPlaceholder gives 0.
int FromUnicode(char32_t ch);

// What the editor shows for a NUL byte of a text (SYMBOL FOR NULL): visible where a NUL would be
// invisible, and turned back into the NUL byte on the way out, so a body keeps its NULs.
constexpr char16_t kNulPlaceholder = u'\u2400';

// Windows' CharLowerA under code page 1251: A-Z and the Cyrillic capitals (А-Я, Ё, the
// Serbian, Macedonian, Ukrainian and Belarusian letters) become small; every other byte stays.
unsigned char LowerByte(unsigned char byte);
std::string Lower(std::string_view text);

QString ToQString(std::string_view ansi);

// The Windows-1251 form of a Unicode text. Characters the code page cannot hold become '?'
// (Windows' own default character); use Unrepresentable() first where that would lose data.
std::string FromQString(const QString& text);

// The characters of text that Windows-1251 cannot hold, each once, in order of appearance.
QString Unrepresentable(const QString& text);

// A Windows-1251 string from a UTF-8 literal in our own sources: Ansi(u8"Темы:").
std::string Ansi(std::u8string_view utf8);

// The UTF-8 file-system name of a Windows-1251 name (record file names).
std::string AnsiToUtf8(std::string_view ansi);

// Characters as the user can name them in a Windows-1251 message: "U+2713, U+1F600".
std::string CodePointList(const QString& characters);

// The index file's own rules for names: a blank is a space or a tab, and only A to Z fold to
// a to z.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
inline char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}
bool EqualFoldingAscii(std::string_view a, std::string_view b);

} // namespace codepage
