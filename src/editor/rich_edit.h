#pragma once

// RichEdit: the editor control behind NoteEditor, a widget that answers the requests the program
// makes of a rich-edit control. It has its text view (a QPlainTextEdit of its own, which takes
// its focus and keys) and gives out neither the view nor its document.
//
// Positions are 0-based character indices into the whole text; a line break counts as one
// character. Texts go in and out as Windows-1251 bytes; GetText() reports line breaks as CR LF,
// while GetLine() gives one line without its break.
//
// Lines and blocks: the document keeps about 130 bytes for each block beside its text, more than
// a short line's text, so short lines share blocks (up to 8 of them, joined by U+2028, the line
// separator, which is one position as a block's break is). The control answers for lines
// whatever block holds them; the text it gives out never holds a line separator of its own
// making (GetText and SelectedText turn every line break into CR LF).
//
// Colours are not part of the document: each block keeps one colour per character in a shadow
// table (LineColours) and shows them as layout formats. So colouring never enters the undo
// history, never bumps the document's revision, survives a font change, and a character that is
// typed or pasted starts in the automatic colour.
//
// A large text is shown at once and the rest of it follows in idle slices (see SetText): while
// it loads, the control answers every request as for the whole text, and whatever needs a part
// not yet in place (an edit, reading the text, a line still to come) puts the rest in first.
//
// A NUL byte of a text is shown as codepage::kNulPlaceholder and comes out again as NUL.
//
// Lines longer than kLongLine characters are shown in rows of kRowLength characters, and in the
// automatic colour (their colours are still kept): the document lays a block out whole at every
// edit of it and every paint, which for a line of a million characters costs seconds. Such a
// line is held as several blocks, each after the first marked as the continuation of the one
// before; everything the control answers (positions, lines, texts, colours) is of the lines
// themselves, as though each were one block.
//
// The document is the control's own: callers ask for lines, positions and ranges of the text,
// never for the document or its blocks. The control's parts are units of their own: the line
// map (LineMap: which blocks hold which lines), the loader (text_slices.h: the shape of a text
// and the slices still to load), the colourer (block_colourer.h: colours onto a block's layout)
// and, here, the requests (rich_edit.cpp), the loading of a text set (rich_edit_load.cpp), the
// selection and its replacement with undo and redo (rich_edit_edits.cpp), the folded lines
// (rich_edit_folding.cpp), the colours and marks (rich_edit_colours.cpp) and the view with its keys
// (rich_edit_view.cpp; the view itself, TextView, is declared in rich_edit_view.h and reached only
// through m_view).

#include "base/colour.h"
#include "editor/line_map.h"
#include "editor/text_slices.h"
#include "highlight/folding.h"
#include "highlight/line_colours.h"
#include "highlight/text_mark.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

using base::Colour;
using base::kAutoColour;
using highlight::LineColours;
using highlight::TextMark;

class TextView;

class RichEdit : public QWidget {
    Q_OBJECT
public:
    struct CharRange {
        int cpMin = 0;
        int cpMax = 0; // just after the range
    };

    explicit RichEdit(QWidget* parent = nullptr);
    ~RichEdit() override;

    static constexpr int kLongLine = editor::kLongLine;
    static constexpr int kRowLength = editor::kRowLength;

    // EM_EXGETSEL / EM_EXSETSEL. cpMin may be past cpMax when the user selected backwards:
    // GetSelection() always gives cpMin <= cpMax. SetSelection(-1, -1) drops the selection
    // and leaves the caret where the selection started.
    CharRange GetSelection() const;
    void SetSelection(int cpMin, int cpMax);
    // The selection as it was made: cpMin the anchor, cpMax the caret (SetSelection takes it
    // back so).
    CharRange Caret() const;
    // The position after the last character of the whole text.
    int EndPosition();

    int LineFromChar(int position); // EM_EXLINEFROMCHAR
    int LineIndex(int line);        // EM_LINEINDEX: first position of the line, -1 if none
    int LineLength(int position);   // EM_LINELENGTH: length of the line holding position
    int LineCount() const;          // EM_GETLINECOUNT: at least 1
    std::string GetLine(int line);  // EM_GETLINE without the break
    int TextLength() const;         // GetWindowTextLength: line breaks count two (CR LF)
    std::string GetText();          // the whole text, CR LF between lines
    // Replaces all text; colours become automatic; the undo history is emptied. A text longer
    // than the first slice is shown and takes keys at once with its first lines; the rest goes
    // in in idle slices, never into the undo history. Until then the line count, the length,
    // the marks and the highlighter's line table already hold the whole text.
    void SetText(std::string_view ansi);
    // The text as QPlainTextEdit gives it ('\n' between lines), the part still loading included.
    QString toPlainText();
    // The document's raw text (U+2029 or U+2028 between lines: one position each), the rows of
    // long lines joined.
    QString RawText();

    // Whether part of the text that SetText was given is still to go into the document;
    // FinishLoading puts all of it in at once.
    bool IsLoading() const { return !m_pending.IsEmpty(); }
    void FinishLoading();
    // How many bytes of the text go in at once when it is set, and in each idle slice after.
    void SetLoadSlices(std::size_t first, std::size_t each);
    // How many short lines of a text that is set share a block of the document (8 unless told;
    // a slice ends only between blocks). For tests.
    void SetLinesPerBlock(int lines);

    // EM_SETCHARFORMAT with SCF_SELECTION and CFM_COLOR: colours the selected characters.
    void SetSelectionColour(Colour colour);
    // Room at the left of the viewport for the line numbers' gutter.
    void SetLeftMargin(int width);
    // WM_SETREDRAW: while off, the control does not repaint.
    void SetRedraw(bool on);

    // --- the view ---------------------------------------------------------------------------
    // Read-only, the text can still be selected and copied, by the mouse and by the keyboard.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    // Whether some text is selected (the selection's ends apart).
    bool HasSelection() const { return textCursor().hasSelection(); }
    // Scrolls the caret into view; into the middle of the view (as far as the text goes).
    void EnsureCaretVisible();
    void CentreCaret();
    // Repaints the text (its colours were changed from outside the control's requests).
    void RepaintText();
    // Where the text is shown, in the control's coordinates (the viewport: inside the frame and
    // the margins, without the scroll bars). PositionRect and LineAtHeight are relative to it.
    QRect ViewportRect() const;
    // Which row of its line the caret is in: 0 unless the line is held in rows.
    int CaretRow() const;
    // `filter` sees the input of the view before the control does (keys, focus, the mouse and
    // its wheel over the text), as an event filter of the view and its viewport; the watched
    // object is neither the control nor any widget a caller has.
    void FilterInput(QObject* filter);

    // Undo, redo, cut, copy, paste, replace selection, as the control's own requests.
    void UndoEdit();
    void RedoEdit();
    // EM_CANUNDO / EM_CANREDO: whether a step is there to take back or do again.
    bool CanUndo() const;
    bool CanRedo() const;
    std::string SelectedText() const; // EM_GETSELTEXT, CR LF breaks
    // The selection as the control holds it: U+2029 or U+2028 between its lines.
    QString SelectionText() const;
    // EM_REPLACESEL, always undoable: a paste over a selection can be taken back.
    void ReplaceSelection(std::string_view ansi);
    void ReplaceSelectionText(const QString& text);
    // Each of `ranges` (sorted, apart) replaced by `text`, as one edit of the document and one
    // undo step however many there are; the caret after the first replacement.
    void ReplaceRanges(const std::vector<CharRange>& ranges, const QString& text);

    // Backgrounds under parts of the text that are no part of it (found words, changed lines).
    // Each call replaces the marks before; an empty list removes them. The marks move with
    // edits as the caret would, and the control paints them itself: marks made as the text
    // control's cursors (its extra selections) would be moved one by one at every block an
    // edit puts in, and slow every edit after them even once they are gone.
    void MarkRanges(const std::vector<CharRange>& ranges, Colour background);
    void MarkLines(const std::vector<int>& lines, Colour background);
    // The marked ranges (text positions; for marked lines, where each row of them begins).
    std::vector<CharRange> Marks() const;
    // The code editor's marks, kept apart from those above and painted under them: the band of
    // the caret's row (kAutoColour: none) and ranges of the text with their own backgrounds
    // (a bracket and its partner), moved with edits as the marks above are.
    struct RangeMark {
        CharRange range;
        Colour background = kAutoColour;
    };
    void SetCodeMarks(Colour caretLine, const std::vector<RangeMark>& marks);
    Colour CaretLineBand() const { return m_caretBand; }
    std::vector<RangeMark> CodeMarks() const; // text positions

    // The view: the caret's rectangle at a position of the text (viewport coordinates), and the
    // line shown at a height of the viewport (the first one shown for 0).
    QRect PositionRect(int position);
    int LineAtHeight(int y);

    // Colours of whole lines, for the highlighter. `colours` holds one colour per character of
    // the line (its length must equal the line's length).
    Colour ColourAt(int line, int column0);
    std::vector<Colour> LineColours(int line);
    void SetLineColours(int line, const std::vector<Colour>& colours);

    // The highlighter's rule: the colours of a line from its text (one byte per character
    // position, Windows-1251). Lines handed to RuleLines() (or all, RuleAllLines()) are coloured
    // by it from then on: computed when the line is shown or its colours are asked for, so a
    // large text costs nothing until it is looked at. A line whose text was edited since the
    // last TakeDirtyLines() is shown in the rule's colours too, so what is painted is always the
    // rule's answer for the line's current text.
    using LineRule = std::function<void(std::string_view line, std::vector<Colour>& colours)>;
    void SetLineRule(LineRule rule);
    void RuleLines(const std::vector<int>& lines);
    void RuleAllLines();

    // Changes since the highlighter last looked: the document's revision moves with every edit
    // of the text (typing, undo, SetText); `TextSetByProgram` is raised by SetText even when the
    // new text equals the old. `TakeDirtyLines` hands over, once, the lines whose text or colours
    // were touched since the last call (sorted, each once); `AllLinesDirty` says all of them were.
    quint64 Revision() const { return m_revision; }
    bool TextSetByProgram() const { return m_setByProgram; }
    void ClearTextSetByProgram() { m_setByProgram = false; }
    std::vector<int> TakeDirtyLines(bool* allLinesDirty);

    // Two marks on the text, each answering "is the text still what it was at the mark?" in
    // time proportional to the lines edited since (see TextMark), exactly as the document's
    // text compares: undoing back to the marked text reads as unchanged, and a character the
    // code page cannot hold is a change like any other.
    //   MarkUnmodified / IsModified: the text at open or at the last save.
    //   MarkColoured / DiffersFromColoured: the text the highlighter last coloured.
    void MarkUnmodified();
    bool IsModified() const;
    void MarkColoured();
    bool DiffersFromColoured() const;

    // --- folded lines -----------------------------------------------------------------------
    // A folded range shows its first line (with a mark after it that text is hidden) and none of
    // the lines after it up to its last; the text itself is as it was, for every request (the
    // whole text, a selection, search, undo, saving). The range's edges become block edges of
    // the document first, a change of no character that undo and redo pass together with the
    // user's step before it, so that it adds no step to take back and leaves the marks as they
    // were (being a change, it leaves nothing to redo after it). Whatever puts the caret or the
    // selection's end into hidden lines (a request, undo) shows them again, and so does an edit
    // that touches them or puts a line break into the first line; keys that move the caret step
    // over them.
    void Fold(std::span<const highlight::FoldRange> ranges);
    // Shows the folded lines that `line` heads or lies in; false when there are none.
    bool Unfold(int line);
    void UnfoldAll();
    bool HasFolds() const { return m_hasFolds; }
    bool IsLineHidden(int line) const;
    // Whether the line is shown with folded lines after it.
    bool IsFoldHead(int line) const;
    // The folded ranges now: their first lines and last hidden lines.
    std::vector<highlight::FoldRange> Folds() const;
    // The first line from `line` on that is shown (LineCount() past the last).
    int ShownLineFrom(int line) const;
    // Whether the line is longer than kLongLine (held in rows), from the line map alone.
    bool IsHeldInRows(int line) const;

    // --- clipboard and editing keys ---------------------------------------------------------
    // Cut, copy and paste as the context menu runs them; the keyboard (Ctrl+X, Ctrl+C, Ctrl+V
    // and Shift+Delete, Ctrl+Insert, Shift+Insert) runs the very same, so both move the same
    // plain text through the clipboard. Cut and paste are undoable steps of their own.
    //
    // CopyToClipboard: the selection, whichever way it was dragged; false, and the clipboard
    // untouched, when nothing is selected. CutToClipboard: copy, then remove what was copied.
    // PasteFromClipboard: the clipboard's text replaces the selection, so an empty clipboard
    // removes the selected text; with nothing selected it goes in at the caret.
    bool CopyToClipboard() const;
    bool CutToClipboard();
    void PasteFromClipboard();

signals:
    // The text changed (typed, pasted, undone, set), whatever brought the change.
    void TextEdited();
    // Lines were folded or shown again.
    void FoldsChanged();
    // The caret moved (or the text moved under it); the selection changed.
    void CaretMoved();
    void SelectionChanged();
    // Part of the viewport is to be repainted (`rect`, viewport coordinates), or the text
    // scrolled by `dy` pixels down.
    void ViewUpdated(const QRect& rect, int dy);
    // The viewport changed its size.
    void ViewResized();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend struct RichEditProbe; // tests look inside (tests/support/rich_edit_probe.h)
    friend class TextView;

    // The view's events the control answers (see TextView).
    void KeyPress(QKeyEvent* event);
    void InputMethod(QInputMethodEvent* event);
    void MousePress(QMouseEvent* event);
    void MouseDoubleClick(QMouseEvent* event);
    // Drags out of the editor and drops or middle-button pastes into it: plain text, by the
    // clipboard's rules.
    QMimeData* MimeDataFromSelection() const;
    bool CanInsertFromMimeData(const QMimeData* source) const;
    void InsertFromMimeData(const QMimeData* source);
    void ContextMenu(QContextMenuEvent* event);
    void Paint(QPaintEvent* event);
    // Whether the view is to take a change of its own (see rich_edit_view.cpp).
    bool TakesViewChange(const QEvent* event) const;

    // The document's, through the view.
    QTextDocument* document() const;
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor& cursor);
    QWidget* viewport() const;

    // Positions in the text and in the document (where the rows of a long line are blocks).
    // A position where one row of a line ends and the next begins is the start of the next.
    int DocumentPosition(int position) const;
    int PositionOf(int documentPosition) const;

    void InsertAsOneStep(const QString& text);
    // Puts text in at the cursor: each line break a block of its own, each line longer than
    // kLongLine in rows (see above).
    void InsertLines(QTextCursor& cursor, QStringView text);
    // What the control inserts (typing aside): through InsertLines where the text needs rows or
    // goes into one, else as the document would.
    void InsertText(QTextCursor& cursor, const QString& text);
    // The document's text from document position `from` on, without the breaks between rows.
    QString WithoutJoins(QString text, int from) const;

    void OnContentsChange(int position, int removed, int added);
    void RepaintEdited(const QTextBlock& block);
    QRect LinesRect(const QTextBlock& block, int from, int to) const;
    void LoadSlice();
    bool MovesWithinLoaded(const QKeyEvent* event) const;
    bool StartsLineInRow(const QKeyEvent* event);
    void StepOverJoin(const QKeyEvent* event);
    void AppendToDocument(std::size_t end);
    // The rest of a text still loading, before anything that needs it.
    void EnsureLoaded();
    void EnsureLine(int line);
    void EnsurePosition(int position);
    void ResetColours();
    void ApplyFormats(int blockNumber);
    void ApplyFormatsNow(QTextBlock block);
    // The rule's colours of a ruled block put into store.
    void Resolve(const QTextBlock& block) const;
    bool IsOnScreen(const QTextBlock& block) const;
    void ColourRange(int from, int to, Colour colour);
    void ForEachVisibleBlock(const std::function<void(const QTextBlock&)>& visit) const;
    TextMark::Fingerprint FingerprintOf(int block) const;
    // Marks in document positions.
    void SetMarks(std::vector<CharRange> ranges, Colour background, bool wholeLines);
    void PaintMarks();

    // The folded lines' blocks: the hidden run that holds `block` (first and last), shown or
    // hidden again; each line ends its block after the split; the runs an edit of blocks
    // first..last touched shown again; the caret and the selection out of hidden blocks.
    bool HiddenRun(int block, int* first, int* last) const;
    void ShowBlocks(int first, int last, bool shown);
    void SplitAfterLines(std::vector<int> lines);
    void ShowEdited(int first, int last, bool linesChanged);
    void ShowCaret();
    void StepOverFold(int from);
    void PaintFoldMarks();
    // The commands done below the split steps that end at `done`, above those that begin there.
    int BelowSplits(int done) const;
    int AboveSplits(int done) const;
    void ForgetSplitsAbove(int done);
    void OnUndoStepAdded();

    // --- lines and blocks (of the whole text, the part still loading included) ---------------
    bool HasRows() const { return m_lines.HasRows(); }
    bool IsRow(int block) const { return m_lines.IsRow(block); }
    bool InLongLine(int block) const { return m_lines.InLongLine(block); }
    int BlockCount() const { return m_lines.BlockCount(); }
    int LinesBefore(int block) const { return m_lines.LinesBefore(block); }
    int LineOfBlock(int block) const { return m_lines.LineOfBlock(block); }
    // The line at a document position.
    int LineAt(int documentPosition) const;
    // The parts of a line: in which blocks, from where to where (usually one part).
    struct Part {
        int block = 0;
        int from = 0;
        int to = 0;
    };
    std::vector<Part> PartsOf(int line) const;
    // The first of them, and whether the line goes on in the rows after it.
    std::optional<Part> FirstPartOf(int line, bool* goesOn = nullptr) const;
    int PartsLength(const std::vector<Part>& parts) const;
    void EnsureBlock(int block);
    // After an edit replaced blocks first..oldLast by first..newLast: the line map, and the
    // line counts that the document's layout keeps for the scroll bar.
    void UpdateBlocks(int first, int oldLast, int newLast);
    void FindAllBlocks();
    void SetLayoutLineCounts(QTextBlock from, int last);
    // The same without telling the scroll bar: whether any count changed.
    bool TellLineCounts(QTextBlock from, int last);
    void LayoutResized(); // tells the scroll bar of new line counts
    // The text of a line one byte per character position; the rule's colours of a block (each
    // of its lines coloured whole, over all its blocks); what a block shows (see ShownColours).
    std::string LineColumnText(int line) const;
    std::vector<Colour> BlockColours(int block) const;
    std::vector<Colour> RuleBlock(const QTextBlock& block) const;
    std::vector<Colour> ShownColours(const QTextBlock& block) const;
    void RetakeMark(TextMark& mark);
    bool Differs(const TextMark& mark) const;

    TextView* m_view = nullptr;
    // A key the view left, on its way up through the control to the window; a key sent to the
    // control going to the view, and whether the view left it (see event).
    const QEvent* m_leftByView = nullptr;
    bool m_passingToView = false;
    bool m_viewLeft = false;
    bool m_applying = false;
    bool m_colouring = false; // colours going onto a layout (see ApplyFormatsNow)
    // The marks, sorted, in document positions; whole rows when m_marksWholeLines.
    std::vector<CharRange> m_marks;
    Colour m_marksBackground = kAutoColour;
    bool m_marksWholeLines = false;
    // The code editor's: the caret row's band and its ranges (sorted, document positions).
    Colour m_caretBand = kAutoColour;
    std::vector<RangeMark> m_codeMarks;
    QElapsedTimer m_doubleClick;
    QPoint m_doubleClickAt;
    // Where the edits since the last repaint of an edited block lie (document positions).
    int m_editFrom = -1;
    int m_editTo = -1;
    // One colour table line per block: a long line has one per row. Mutable: the rule's colours
    // of a ruled block are put in store when they are first asked for (see Resolve).
    mutable highlight::LineColours m_colours;
    LineMap m_lines;
    // The rule's colours of the long line asked for last, at the revision they were computed:
    // a cache, filled by a question.
    mutable int m_longLine = -1;
    mutable quint64 m_longLineRevision = 0;
    mutable std::vector<Colour> m_longLineColours;
    // The line longer than kLongLine that a block shown asked for last, at that revision.
    struct LongLineSeen {
        int line = -1;
        quint64 revision = 0;
    };
    mutable LongLineSeen m_longLength;
    LineRule m_rule;
    TextMark m_saved;
    TextMark m_coloured;
    // The fingerprints of the text SetText put in, while no edit followed (and, for a text that
    // loads in slices, until it is all in): taking a mark of a newly opened record then reads no
    // line of the document, and a line still to load has its fingerprint.
    std::vector<TextMark::Fingerprint> m_setFingerprints;
    // The text still to load, and how it goes on.
    PendingText m_pending;
    int m_linesPerBlock = 8;
    std::size_t m_firstSlice = 128 * 1024;
    std::size_t m_slice = 256 * 1024;
    QTimer* m_loader = nullptr;
    // While a text loads, the scroll bar hears of the lines put in at most every
    // kScrollBarInterval ms (and once all are in).
    static constexpr int kScrollBarInterval = 250;
    QElapsedTimer m_linesTold;
    bool m_redraw = true;
    bool m_paintSkipped = false;
    bool m_inPaint = false;
    bool m_setByProgram = false;
    // Some blocks are hidden (folded lines); a key is moving the caret.
    bool m_hasFolds = false;
    bool m_keyMoving = false;
    // The undo steps that only split blocks, as the document's counts of commands done before
    // and after each, in order.
    struct SplitStep {
        int before = 0;
        int after = 0;
    };
    std::vector<SplitStep> m_splitSteps;
    bool m_splitting = false;
    quint64 m_revision = 0;
};

} // namespace editor
