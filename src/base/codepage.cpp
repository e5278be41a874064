/*
 * Converts text between a single-byte Cyrillic code page and Unicode, lowers its case, and reports
 * characters the code page lacks. kUpperHalf is the one source for both directions: ToUnicode
 * indexes it, and FromUnicode uses a reverse table derived from it or searches it. The string
 * functions are built on these two. Conversion to the code page is lossy, putting '?' for what has
 * no byte; Unrepresentable finds those characters beforehand and CodePointList makes them
 * printable.
 */
#include "base/codepage.h"

#include <QList>
#include <array>

namespace codepage {
namespace {

// Unicode of the bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> t{};
    // Every byte first maps to itself, so digits, signs and small letters pass through unchanged;
    // the later steps overwrite only capitals.
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = static_cast<unsigned char>(c + 32);
    // In this run the small letter lies 32 above the capital, so 0xC0 becomes 0xE0 and 0xDF
    // becomes 0xFF. The pairs below keep no such distance: 0x80 goes to 0x90.
    for (int c = 0xC0; c <= 0xDF; ++c) // А..Я -> а..я
        t[c] = static_cast<unsigned char>(c + 32);
    // The capitals outside the two runs, each with its small letter.
    constexpr std::pair<int, int> pairs[] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
        {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
        {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
    };
    for (auto [upper, lower] : pairs)
        t[upper] = static_cast<unsigned char>(lower);
    return t;
}

constexpr std::array<unsigned char, 256> kLower = MakeLowerTable();

} // namespace

char16_t ToUnicode(unsigned char byte) {
    return byte < 0x80 ? char16_t(byte) : kUpperHalf[byte - 0x80];
}

namespace {

// The bytes of U+0400 to U+045F, where nearly every non-ASCII character of a Russian text lies;
// -1 where the code page has none. Every text read out of the editor goes through FromUnicode.
constexpr std::array<short, 0x60> MakeCyrillicTable() {
    std::array<short, 0x60> t{};
    for (short& b : t)
        b = -1;
    // Inverts part of kUpperHalf: entry 64 is U+0410, so slot 0x10 receives 0x80 + 64 = 0xC0. The
    // slots are short because they must hold both bytes up to 0xFF and the -1.
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[size_t(i)] >= 0x0400 && kUpperHalf[size_t(i)] < 0x0460)
            t[kUpperHalf[size_t(i)] - 0x0400u] = short(0x80 + i);
    return t;
}

constexpr std::array<short, 0x60> kCyrillic = MakeCyrillicTable();

} // namespace

// Gives the byte from 0 to 255, or -1 when there is none. Callers must test for a negative value,
// not for zero, since 0 is a valid result.
int FromUnicode(char32_t ch) {
    if (ch < 0x80)
        return int(ch);
    if (ch >= 0x0400 && ch < 0x0460)
        return kCyrillic[ch - 0x0400];
    // This works in one direction only: ToUnicode turns byte 0 into U+0000, not into the
    // placeholder.
    if (ch == kNulPlaceholder)
        return 0;
    // The remaining characters are searched for one by one. U+2116 is found at index 57 and gives
    // 0xB9; U+0490 and U+0491 also come here, as they lie past the Cyrillic table.
    for (int i = 0; i < 128; ++i)
        if (kUpperHalf[i] == ch)
            return 0x80 + i;
    return -1;
}

unsigned char LowerByte(unsigned char byte) {
    return kLower[byte];
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char matters where char is signed, as a byte from 0x80 up would
    // otherwise be a negative index.
    for (char& c : out)
        c = char(kLower[static_cast<unsigned char>(c)]);
    return out;
}

// Each byte becomes exactly one UTF-16 unit, so offsets in the bytes and in the QString agree.
QString ToQString(std::string_view ansi) {
    QString out;
    out.resize(qsizetype(ansi.size()));
    QChar* d = out.data();
    for (unsigned char c : ansi)
        *d++ = QChar(ToUnicode(c));
    return out;
}

std::string FromQString(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.push_back(char(u));
            continue;
        }
        // Stepping over the low half makes a surrogate pair one '?' instead of two. The variable u
        // still holds the high half, so the next test sends the pair, like a lone surrogate, to
        // -1.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode()))
            ++i; // one character outside the code page
        const int b = QChar::isSurrogate(u) ? -1 : FromUnicode(u);
        out.push_back(b < 0 ? '?' : char(b));
    }
    return out;
}

// Collects the characters FromQString would replace, each once and in order of first appearance;
// the result is empty when the text converts without loss. A surrogate pair is kept whole, and a
// lone surrogate is reported too.
QString Unrepresentable(const QString& text) {
    QString found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80)
            continue;
        QString ch(text.at(i));
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ch.append(text.at(i + 1));
            ++i;
        } else if (!QChar::isSurrogate(u) && FromUnicode(u) >= 0) {
            continue;
        }
        if (!found.contains(ch))
            found.append(ch);
    }
    return found;
}

// Characters without a byte in the code page come out as '?', as in FromQString.
std::string Ansi(std::u8string_view utf8) {
    const QString s =
        QString::fromUtf8(reinterpret_cast<const char*>(utf8.data()), qsizetype(utf8.size()));
    return FromQString(s);
}

std::string AnsiToUtf8(std::string_view ansi) {
    return ToQString(ansi).toStdString();
}

std::string CodePointList(const QString& characters) {
    std::string out;
    // Going through UCS-4 joins surrogate pairs into one number. Four is the least count of hex
    // digits, so U+00E9 is padded while U+1F600 keeps its five.
    for (const char32_t ch : characters.toUcs4()) {
        if (!out.empty())
            out += ", ";
        out +=
            QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper().toStdString();
    }
    return out;
}

bool EqualFoldingAscii(std::string_view a, std::string_view b) {
    // Equal lengths are settled first, so the index is valid in both strings.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

} // namespace codepage
