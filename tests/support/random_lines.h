/*
 * Builds its word list once, in the constructor, by cutting the vocabulary's comma-separated lists
 * into entries; Line() then glues randomly chosen pieces together. The random choices go through
 * Pick() on one shared generator, so a line depends on the seed and on the draws before it. An
 * added, dropped or reordered draw changes the lines that follow for the same seed.
 */
#pragma once

// Random lines of the kind that trip a matcher, shared by the highlighter's tests: entries of the
// vocabulary whole and in pieces, in any case, glued together or apart; both alphabets in both
// cases; digits, "_", "#", blanks and punctuation. Windows-1251 bytes. The same seed gives the
// same lines.

#include "base/codepage.h"
#include "highlight/vocabulary.h"

#include <random>
#include <string>
#include <vector>

class RandomLines {
public:
    explicit RandomLines(unsigned seed) : m_random(seed) {
        for (const auto& list : highlight::VocabularyTable) {
            const std::string_view words = list.Words;
            size_t from = 0;
            while (true) {
                const size_t comma = words.find(',', from);
                // "if,for" gives "if" from position 0, then "for" from position 3, where no comma
                // is left and npos takes the rest. An empty list still gives one empty entry.
                m_entries.emplace_back(
                    words.substr(from, comma == std::string_view::npos ? comma : comma - from));
                if (comma == std::string_view::npos)
                    break;
                from = comma + 1;
            }
        }
        m_russian =
            codepage::Ansi(u8"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ");
    }

    std::string Line() {
        std::string line;
        // 0 to 11 pieces, so an empty line is a possible result.
        const int pieces = Pick(12);
        for (int i = 0; i < pieces; ++i) {
            switch (Pick(9)) {
            case 0:
            case 1:
            case 2:
                line += Cased(Entry());
                break;
            case 3: {
                const std::string& e = Entry();
                const size_t from = size_t(Pick(int(e.size())));
                // The length is drawn from what is left after the start: with 5 bytes and from = 3
                // it is 1 or 2, so the piece ends within the entry.
                line += Cased(e.substr(from, size_t(1 + Pick(int(e.size() - from)))));
                break;
            }
            case 4:
                line += m_russian[size_t(Pick(int(m_russian.size())))];
                break;
            case 5:
                line += char('0' + Pick(10));
                break;
            case 6:
                line += std::string(size_t(1 + Pick(2)), ' ');
                break;
            case 7:
                // 25 counts the characters with the tab and leaves out the terminating zero.
                line += "_#;-{}()<>,.$:=+*/\"'!?[]\t"[Pick(25)];
                break;
            default:
                line += char(Pick(2) ? 'a' + Pick(26) : 'A' + Pick(26));
                break;
            }
        }
        return line;
    }

    // Gives 0 to n - 1. For n of zero or less it gives 0 and draws nothing, which also keeps the
    // modulo from dividing by zero.
    int Pick(int n) { return n <= 0 ? 0 : int(m_random() % unsigned(n)); }

private:
    const std::string& Entry() { return m_entries[size_t(Pick(int(m_entries.size())))]; }

    std::string Cased(std::string s) {
        // Mode 0 keeps the case, 1 raises the Latin letters, 2 lowers both alphabets, and 3 tosses
        // a coin for each byte, raising it if it is a Latin small letter.
        const int mode = Pick(4);
        for (char& c : s) {
            const auto b = static_cast<unsigned char>(c);
            if (mode == 1 || (mode == 3 && Pick(2)))
                c = b >= 'a' && b <= 'z' ? char(b - 32) : c;
            else if (mode == 2)
                c = char(codepage::LowerByte(b));
        }
        return s;
    }

    std::mt19937 m_random;
    std::vector<std::string> m_entries;
    std::string m_russian;
};
