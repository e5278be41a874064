/*
 * Looks words up, whatever their case, in a constant table that is built at compile time and never
 * changes. The search and the table must agree on one order, so LessFolded defines it for the
 * lookup, and an entry put out of that order could be missed. ReservedWords exposes the same table
 * for listing.
 */
#include "highlight/reserved_words.h"

#include "base/codepage.h"

#include <algorithm>
#include <array>

namespace highlight {
namespace {

// Kept sorted by the lower-cased form (the test checks it), so that a lookup is a binary search
// without building anything at start.
constexpr std::array<std::string_view, 111> kReserved = {
    "Align",
    "And",
    "Array",
    "As",
    "Break",
    "CallDebugger",
    "Case",
    "CompilerCase",
    "CompilerDefault",
    "CompilerElse",
    "CompilerElseIf",
    "CompilerEndIf",
    "CompilerEndSelect",
    "CompilerError",
    "CompilerIf",
    "CompilerSelect",
    "CompilerWarning",
    "Continue",
    "Data",
    "DataSection",
    "Debug",
    "DebugLevel",
    "Declare",
    "DeclareC",
    "DeclareCDLL",
    "DeclareDLL",
    "DeclareModule",
    "Default",
    "Define",
    "Dim",
    "DisableASM",
    "DisableDebugger",
    "DisableExplicit",
    "Else",
    "ElseIf",
    "EnableASM",
    "EnableDebugger",
    "EnableExplicit",
    "End",
    "EndDataSection",
    "EndDeclareModule",
    "EndEnumeration",
    "EndIf",
    "EndImport",
    "EndInterface",
    "EndMacro",
    "EndModule",
    "EndProcedure",
    "EndSelect",
    "EndStructure",
    "EndStructureUnion",
    "EndWith",
    "Enumeration",
    "EnumerationBinary",
    "Extends",
    "FakeReturn",
    "For",
    "ForEach",
    "ForEver",
    "Global",
    "Gosub",
    "Goto",
    "If",
    "Import",
    "ImportC",
    "IncludeBinary",
    "IncludeFile",
    "IncludePath",
    "Interface",
    "List",
    "Macro",
    "MacroExpandedCount",
    "Map",
    "Module",
    "NewList",
    "NewMap",
    "Next",
    "Not",
    "Or",
    "Procedure",
    "ProcedureC",
    "ProcedureCDLL",
    "ProcedureDLL",
    "ProcedureReturn",
    "Protected",
    "Prototype",
    "PrototypeC",
    "Read",
    "ReDim",
    "Repeat",
    "Restore",
    "Return",
    "Runtime",
    "Select",
    "Shared",
    "Static",
    "Step",
    "Structure",
    "StructureUnion",
    "Swap",
    "Threaded",
    "To",
    "UndefineMacro",
    "Until",
    "UnuseModule",
    "UseModule",
    "Wend",
    "While",
    "With",
    "XIncludeFile",
    "XOr",
};

// Both sides are folded as they are compared, so no lower-cased copy is made. Raw bytes would put
// "ReDim" before "Read" ('D' is below 'a'); folded, "Read" comes first, as in the table. A prefix
// sorts before its extensions: "End", then "EndIf".
bool LessFolded(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return codepage::FoldAscii(x) < codepage::FoldAscii(y);
    });
}

} // namespace

// The span views static storage, so it stays valid for the whole run and the caller frees nothing.
std::span<const std::string_view> ReservedWords() {
    return kReserved;
}

bool IsReservedWord(std::string_view word) {
    const auto it = std::lower_bound(kReserved.begin(), kReserved.end(), word, LessFolded);
    // The search gives the first entry not less than word, which need not be a match: "If$" lands
    // on "Import" and fails the comparison. "Year" sorts after "XOr" and gives end(), which must
    // be ruled out before dereferencing.
    return it != kReserved.end() && codepage::EqualFoldingAscii(*it, word);
}

} // namespace highlight
