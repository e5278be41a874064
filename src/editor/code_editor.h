#pragma once

// The PureBasic code features of an editor control, beside it: the current line's band and the
// marks of a bracket and its partner, indentation that follows the blocks (Enter, closing
// words, Tab and Shift+Tab over lines), commenting lines out and in, going to a bracket's
// partner, the completion list, and the zoom of the control's font. It reads and edits the
// text through the control's own requests, so every edit it makes is one undo step and goes
// through the same paths as typing; it never changes text by itself beyond what a key asks.
//
// The rules themselves (which words open and close blocks, what a bracket's partner is, what
// completes a word) are the GUI-free ones of src/highlight.

#include "highlight/colour_scheme.h"
#include "highlight/folding.h"
#include "highlight/indentation.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QListWidget;

namespace editor {

class RichEdit;
class LineGutter;

class CodeEditor : public QObject {
    Q_OBJECT
public:
    // The zoom goes no further than so many points in or out.
    static constexpr int kMaxZoom = 20;

    // Becomes a child of the control and watches its keys, wheel and font.
    explicit CodeEditor(RichEdit* edit);
    static CodeEditor* Of(const RichEdit* edit);

    // --- commands (each one undo step where it edits) ---------------------------------------
    // ";" before the text of the selected lines (or the caret's line), or away from them.
    void ToggleComment();
    // The caret goes to the partner of the bracket beside it; false when there is none.
    bool GoToMatchingBracket();
    // The selected lines one step in or out; false, with nothing done, unless the selection
    // holds more than one line.
    bool ShiftLines(bool in);
    // The list of what completes the word before the caret; false when nothing does.
    bool OpenCompletion();
    bool IsCompletionOpen() const;
    // The entries the list shows, in order (for tests).
    std::vector<std::string> CompletionEntries() const;

    // --- folding (the text never changes) ----------------------------------------------------
    // The block that `line` opens or lies in (the innermost) folded, or shown again when the line
    // heads folded lines or lies in them; false when no block holds it.
    bool ToggleFold(int line);
    bool ToggleFoldAtCaret();
    // Every outermost block folded; every folded block shown.
    void FoldAll();
    void UnfoldAll();

    // --- views ------------------------------------------------------------------------------
    void SetScheme(highlight::SchemeKind kind);
    highlight::SchemeKind Scheme() const { return m_scheme; }
    // Points added to the size of the font the program sets (either face of the font toggle;
    // pixels for a font sized in pixels).
    void SetZoom(int points);
    int Zoom() const { return m_zoom; }
    void SetLineNumbers(bool on);
    bool LineNumbers() const;
    void SetAutoCompletion(bool on) { m_autoCompletion = on; }

    // The indentation step of the text now.
    highlight::IndentStep Step() const;

signals:
    // Ctrl and the wheel changed the zoom (the program remembers it).
    void ZoomChanged(int points);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(QKeyEvent* event);
    bool HandleCompletionKey(QKeyEvent* event);
    bool Enter();
    void OutdentCloser();
    std::optional<std::string> CloserIndent(int line, const std::string& before,
                                            const highlight::IndentStep& step);
    bool HasSelection() const;
    void Replace(int from, int to, const std::string& ansi);
    void ReplaceLines(int first, int last, const std::vector<std::string>& lines, bool select);
    void UpdateMarks();
    void ApplyFont();
    void RefreshCompletion();
    void InsertCompletion();
    void CloseCompletion();
    int CaretLine() const;
    int CaretColumn() const;
    highlight::LineAt Lines() const;
    std::vector<highlight::FoldRange> FoldRanges() const;

    RichEdit* m_edit;
    LineGutter* m_gutter = nullptr;
    highlight::SchemeKind m_scheme = highlight::SchemeKind::Light;
    QFont m_baseFont;
    int m_zoom = 0;
    bool m_settingFont = false;
    bool m_autoCompletion = false;
    // The caret's line, its row and the bracket marks (their starts) last set on the control.
    int m_markedLine = -1;
    int m_markedRow = -1;
    std::vector<int> m_markedBrackets;
    QPointer<QListWidget> m_completion;
};

} // namespace editor
