/*
 * Builds the text by cycling through a fixed table of line templates, converted to Windows-1251
 * first, and filling their number slots from a generator with a constant seed. Nothing is kept
 * between calls except the constant table, so each call starts the same sequence afresh.
 */
#pragma once

// Generated PureBasic records for the benchmarks: procedures, windows and gadgets, loops,
// constants, strings and comments in Russian, indented. Windows-1251 bytes, lines joined by
// CR LF; the same arguments give the same text.

#include "base/codepage.h"

#include <cstddef>
#include <random>
#include <string>

namespace bench {

// Lines of the record, in order; `lines` of them or, with `bytes` > 0, as many as fill `bytes`.
inline std::string MakeRecord(int lines, std::size_t bytes = 0) {
    // Each %n becomes a number of its own. Adding, removing or moving an entry changes the text of
    // every record long enough to reach it.
    static const char8_t* const kTemplates[] = {
        u8"; Обработка события номер %n",
        u8"Procedure.l Handler%n(Window.l, Gadget.l)",
        u8"  Protected Result.l = 0, Text$ = \"Привет, мир\"",
        u8"  If OpenWindow(%n, 100, 100, 640, 480, \"Окно %n\", #PB_Window_SystemMenu | "
        u8"#PB_Window_ScreenCentered)",
        u8"    ButtonGadget(%n, 10, 10, 120, 24, \"Сохранить\")",
        u8"    StringGadget(%n, 10, 40, 300, 20, Text$)",
        u8"    ListIconGadget(%n, 10, 70, 400, 300, \"Имя\", 200, #PB_ListIcon_FullRowSelect)",
        u8"    SetGadgetText(%n, Str(Result) + \" записей\")",
        u8"  EndIf",
        u8"  Repeat",
        u8"    Event = WaitWindowEvent()",
        u8"    Select Event",
        u8"      Case #PB_Event_Gadget",
        u8"        If EventGadget() = %n : Result + 1 : EndIf",
        u8"      Case #PB_Event_CloseWindow",
        u8"        Break",
        u8"    EndSelect",
        u8"  Until Event = #PB_Event_CloseWindow",
        u8"  For i = 0 To %n : Delay(10) : Next",
        u8"  While Eof(0) = 0 : Line$ = ReadString(0) : Wend",
        u8"  CreateSprite3D(%n, %n) : DisplaySprite3D(%n, x, y, 255)",
        u8"  Base64Encoder(@Buffer, %n, @Output, 1024) ; кодируем в Base64",
        u8"  MessageRequester(\"Ошибка\", \"Файл не найден: \" + File$, #MB_ICONERROR)",
        u8"  ProcedureReturn Result",
        u8"EndProcedure",
        u8"",
        u8"#Window_%n = %n ; ПОСТОЯННАЯ",
        u8"CompilerIf #PB_Compiler_OS = #PB_OS_Windows : SendMessage_(hWnd, #WM_CLOSE, 0, 0) : "
        u8"CompilerEndIf",
        u8"x = (a + b) * %n - c / 2 ; {вычисление}",
        u8"If x < 10 And y > -5 : Debug \"мало\" : EndIf",
    };
    std::string templates[std::size(kTemplates)];
    // Converted before the loop, so that `bytes` counts encoded bytes, one per Cyrillic letter.
    for (std::size_t i = 0; i < std::size(kTemplates); ++i)
        templates[i] = codepage::Ansi(kTemplates[i]);
    std::mt19937 random(2024);
    std::string out;
    // The slack holds the last line, which may run past `bytes`.
    if (bytes > 0)
        out.reserve(bytes + 256);
    // With `bytes` > 0, `lines` is ignored and the last line stays whole: `bytes` = 1 gives the
    // full first line. With both 0 the text is empty.
    for (int i = 0; bytes > 0 ? out.size() < bytes : i < lines; ++i) {
        // The table has 30 entries, so i = 30 starts again at the first.
        std::string line = templates[std::size_t(i) % std::size(templates)];
        // Searching from the start again ends, since the digits put in hold no "%n".
        for (std::size_t at = line.find("%n"); at != std::string::npos; at = line.find("%n"))
            line.replace(at, 2, std::to_string(random() % 1000));
        // Put before each line but the first, so the text ends without CR LF.
        if (i)
            out += "\r\n";
        out += line;
    }
    return out;
}

} // namespace bench
