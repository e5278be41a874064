#pragma once

// What the index document's reading (index_file.cpp) and its edits (index_file_edits.cpp)
// share: the limit of its offsets, the texts it takes in, and the decoder of UTF-8 files into
// Windows-1251. Private to the store.

#include "base/codepage.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace store::detail {

using codepage::EqualFoldingAscii;
using codepage::FoldAscii;
using codepage::IsBlank;

inline constexpr std::uint32_t kMaxOffset = 0xFFFFFFF0u;

// Every text that comes in is a C string by nature: a NUL ends it. Letting one through would
// write a NUL into the file, and the reader ends the file's text at a NUL, so everything after
// it would be gone on the next start.
inline std::string_view CText(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

inline int ByteOfCodePoint(char32_t cp) {
    // Windows-1251 first; then U+0080..U+00FF as the byte of that number, the form in which
    // earlier versions wrote every byte, so that their files read as they were written.
    const int b = codepage::FromUnicode(cp);
    return b >= 0 || cp > 0xFF ? b : int(cp);
}

// Decodes UTF-8 to Windows-1251 one character at a time.
class Utf8Decoder {
public:
    static constexpr int kEnd = -1;
    static constexpr int kUndecodable = -2;

    explicit Utf8Decoder(std::string_view text) : m_text(text) {}

    // The next byte, kEnd at the end of the text (also at a sequence that the end cuts short,
    // and at a decoded NUL), or kUndecodable.
    int Next() {
        if (m_pos >= m_text.size())
            return kEnd;
        const auto lead = static_cast<unsigned char>(m_text[m_pos]);
        if (lead < 0x80) {
            ++m_pos;
            return lead == 0 ? kEnd : lead;
        }
        int continuations;
        char32_t cp;
        if (lead < 0xC0)
            return kUndecodable;
        if (lead < 0xE0) {
            continuations = 1;
            cp = lead & 0x1F;
        } else if (lead < 0xF0) {
            continuations = 2;
            cp = lead & 0x0F;
        } else if (lead < 0xF8) {
            continuations = 3;
            cp = lead & 0x07;
        } else {
            return kUndecodable;
        }
        std::size_t p = m_pos + 1;
        for (int i = 0; i < continuations; ++i, ++p) {
            if (p >= m_text.size())
                return kEnd;
            const auto c = static_cast<unsigned char>(m_text[p]);
            if ((c & 0xC0) != 0x80)
                return kUndecodable;
            cp = (cp << 6) | (c & 0x3F);
        }
        m_pos = p;
        // Overlong forms are taken as they come; they decode to the same bytes as the short
        // form, and an overlong NUL ends the text like a real one.
        if (cp == 0)
            return kEnd;
        const int b = ByteOfCodePoint(cp);
        return b < 0 ? kUndecodable : b;
    }

    // Calls each(byte) for the decoded bytes of text, up to its end. False when the text cannot
    // be decoded, or as soon as each answers false.
    template <typename Each> static bool Walk(std::string_view text, Each each) {
        Utf8Decoder decoder(text);
        for (;;) {
            const int b = decoder.Next();
            if (b == kUndecodable)
                return false;
            if (b == kEnd)
                return true;
            if (!each(char(b)))
                return false;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace store::detail
