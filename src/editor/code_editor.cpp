#include "editor/code_editor.h"

#include "base/codepage.h"
#include "editor/line_gutter.h"
#include "editor/rich_edit.h"
#include "highlight/brackets.h"
#include "highlight/comment_toggle.h"
#include "highlight/completion.h"
#include "highlight/pb_lexer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>
#include <algorithm>

namespace editor {
namespace {

QColor ToQColor(base::Colour c) {
    return QColor(base::RedOf(c), base::GreenOf(c), base::BlueOf(c));
}

// How far from the caret the bracket marks look for a partner while the caret moves; the key
// that goes to the partner looks through the whole text.
constexpr int kMarkLines = 1000;
// The lines around the caret whose names the completion list offers in a large record (all of
// a record up to twice as many lines).
constexpr int kNameLines = 20000;

bool IsPlain(const QKeyEvent* event) {
    return (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

CodeEditor::CodeEditor(RichEdit* edit) : QObject(edit), m_edit(edit) {
    m_baseFont = edit->font();
    m_gutter = new LineGutter(edit);
    connect(m_gutter, &LineGutter::MarkerClicked, this, [this](int line) { ToggleFold(line); });
    connect(edit, &RichEdit::FoldsChanged, m_gutter, qOverload<>(&QWidget::update));
    // The font the program gives the control here, keys, focus and the wheel from its view.
    edit->installEventFilter(this);
    edit->FilterInput(this);
    connect(edit, &RichEdit::ViewResized, m_gutter, &LineGutter::UpdatePlace);
    connect(edit, &RichEdit::CaretMoved, this, [this] {
        UpdateMarks();
        if (IsCompletionOpen())
            RefreshCompletion();
    });
    SetScheme(highlight::SchemeKind::Light);
    m_gutter->show();
    m_gutter->UpdatePlace();
}

CodeEditor* CodeEditor::Of(const RichEdit* edit) {
    return edit ? edit->findChild<CodeEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

highlight::LineAt CodeEditor::Lines() const {
    return [edit = m_edit](int line) { return edit->GetLine(line); };
}

int CodeEditor::CaretLine() const {
    return m_edit->LineFromChar(m_edit->Caret().cpMax);
}

int CodeEditor::CaretColumn() const {
    const int position = m_edit->Caret().cpMax;
    return position - m_edit->LineIndex(m_edit->LineFromChar(position));
}

bool CodeEditor::HasSelection() const {
    const RichEdit::CharRange s = m_edit->GetSelection();
    return s.cpMin != s.cpMax;
}

// One undo step that puts `ansi` in place of text positions from..to.
void CodeEditor::Replace(int from, int to, const std::string& ansi) {
    m_edit->ReplaceRanges({{from, to}}, codepage::ToQString(ansi));
}

highlight::IndentStep CodeEditor::Step() const {
    return highlight::DetectIndentStep(m_edit->LineCount(), Lines());
}

// --- views -------------------------------------------------------------------------------------

void CodeEditor::SetScheme(highlight::SchemeKind kind) {
    m_scheme = kind;
    const highlight::ColourScheme& s = highlight::SchemeOf(kind);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, ToQColor(s.Background));
    palette.setColor(QPalette::Text, ToQColor(s.Text));
    m_edit->setPalette(palette);
    m_gutter->SetScheme(s);
    m_markedLine = -1;
    UpdateMarks();
}

void CodeEditor::SetZoom(int points) {
    m_zoom = points;
    ApplyFont();
}

void CodeEditor::ApplyFont() {
    QFont font = m_baseFont;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(4.0, font.pointSizeF() + m_zoom));
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(5, font.pixelSize() + m_zoom));
    if (font != m_edit->font()) {
        m_settingFont = true;
        m_edit->setFont(font);
        m_settingFont = false;
    }
    m_gutter->UpdatePlace();
}

void CodeEditor::SetLineNumbers(bool on) {
    m_gutter->setVisible(on);
    m_gutter->UpdatePlace();
}

bool CodeEditor::LineNumbers() const {
    return !m_gutter->isHidden();
}

// The caret line's band, and a bracket beside the caret with its partner.
void CodeEditor::UpdateMarks() {
    const highlight::ColourScheme& s = highlight::SchemeOf(m_scheme);
    std::vector<RichEdit::RangeMark> marks;
    const int line = CaretLine();
    // A line held in rows is shown without colours, and without bracket marks: reading it at
    // every key would cost as much as the key.
    if (!HasSelection() && !m_edit->IsLoading() &&
        m_edit->LineLength(m_edit->LineIndex(line)) <= RichEdit::kLongLine) {
        const auto pair =
            highlight::MatchBracket({line, CaretColumn()}, std::max(0, line - kMarkLines),
                                    std::min(m_edit->LineCount() - 1, line + kMarkLines), Lines());
        if (pair) {
            const base::Colour background = pair->Matches ? s.BracketMatch : s.BracketMismatch;
            const auto mark = [&](highlight::TextPosition at) {
                const int position = m_edit->LineIndex(at.Line) + at.Column;
                marks.push_back({{position, position + 1}, background});
            };
            mark(pair->Bracket);
            if (pair->Partner)
                mark(*pair->Partner);
        }
    }
    // The band is painted at the caret's row as it is: while the line, the row of a line held
    // in rows (a block each) and the bracket marks stay, a key sets nothing again.
    std::vector<int> key;
    for (const RichEdit::RangeMark& m : marks)
        key.push_back(m.range.cpMin);
    const int row = m_edit->CaretRow();
    if (line == m_markedLine && row == m_markedRow && key == m_markedBrackets)
        return;
    m_markedLine = line;
    m_markedRow = row;
    m_markedBrackets = std::move(key);
    m_edit->SetCodeMarks(s.CurrentLine, marks);
}

// --- edits -------------------------------------------------------------------------------------

// Lines first..last become `lines`, as one undo step; `select` selects them whole after.
void CodeEditor::ReplaceLines(int first, int last, const std::vector<std::string>& lines,
                              bool select) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += "\n";
        text += lines[i];
    }
    const int from = m_edit->LineIndex(first);
    const int to = m_edit->LineIndex(last) + m_edit->LineLength(m_edit->LineIndex(last));
    Replace(from, to, text);
    if (select)
        m_edit->SetSelection(from,
                             m_edit->LineIndex(last) + m_edit->LineLength(m_edit->LineIndex(last)));
}

void CodeEditor::ToggleComment() {
    if (m_edit->IsReadOnly())
        return;
    m_edit->FinishLoading();
    const RichEdit::CharRange sel = m_edit->GetSelection();
    int first = m_edit->LineFromChar(sel.cpMin);
    int last = m_edit->LineFromChar(sel.cpMax);
    // A selection that ends at the start of a line does not take that line in.
    if (last > first && sel.cpMax == m_edit->LineIndex(last))
        --last;
    std::vector<std::string> lines;
    for (int line = first; line <= last; ++line)
        lines.push_back(m_edit->GetLine(line));
    const std::vector<std::string> before = lines;
    highlight::ToggleComment(lines);
    if (lines == before)
        return;
    const bool hadSelection = sel.cpMin != sel.cpMax;
    const int caretLine = CaretLine();
    const int caretColumn = CaretColumn();
    ReplaceLines(first, last, lines, hadSelection);
    if (!hadSelection) {
        // The caret stays by the same character of its line.
        const int shift = int(lines[size_t(caretLine - first)].size()) -
                          int(before[size_t(caretLine - first)].size());
        const int column = std::max(0, caretColumn + shift);
        const int at = m_edit->LineIndex(caretLine) + column;
        m_edit->SetSelection(at, at);
    }
}

bool CodeEditor::ShiftLines(bool in) {
    if (m_edit->IsReadOnly())
        return false;
    const RichEdit::CharRange sel = m_edit->GetSelection();
    const int first = m_edit->LineFromChar(sel.cpMin);
    int last = m_edit->LineFromChar(sel.cpMax);
    // Only a selection over a line break; one that ends at the start of a line does not take
    // that line in.
    if (last == first)
        return false;
    if (sel.cpMax == m_edit->LineIndex(last))
        --last;
    m_edit->FinishLoading();
    const highlight::IndentStep step = Step();
    std::vector<std::string> lines;
    for (int line = first; line <= last; ++line) {
        const std::string text = m_edit->GetLine(line);
        lines.push_back(in ? highlight::IndentLine(text, step)
                           : highlight::OutdentLine(text, step));
    }
    ReplaceLines(first, last, lines, true);
    return true;
}

bool CodeEditor::GoToMatchingBracket() {
    m_edit->FinishLoading();
    const auto pair =
        highlight::MatchBracket({CaretLine(), CaretColumn()}, 0, m_edit->LineCount() - 1, Lines());
    if (!pair || !pair->Partner)
        return false;
    const std::string line = m_edit->GetLine(pair->Partner->Line);
    const char sign = line[size_t(pair->Partner->Column)];
    // Before an opening partner, after a closing one: the same key comes back.
    const int at = m_edit->LineIndex(pair->Partner->Line) + pair->Partner->Column +
                   (sign == ')' || sign == ']' ? 1 : 0);
    m_edit->SetSelection(at, at);
    m_edit->EnsureCaretVisible();
    return true;
}

// --- folding -----------------------------------------------------------------------------------

// The blocks of the whole text, read in one piece (a line at a time would copy the blocks of
// grouped lines once for each of their lines).
std::vector<highlight::FoldRange> CodeEditor::FoldRanges() const {
    const std::string text = m_edit->GetText();
    std::vector<std::string_view> lines;
    for (size_t at = 0;;) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(
            std::string_view(text).substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos)
            break;
        at = end + 2;
    }
    if (int(lines.size()) != m_edit->LineCount())
        return highlight::FoldRanges(m_edit->LineCount(), Lines());
    return highlight::FoldRanges(int(lines.size()),
                                 [&](int line) { return std::string(lines[size_t(line)]); });
}

bool CodeEditor::ToggleFold(int line) {
    if (m_edit->Unfold(line))
        return true;
    const auto range = highlight::InnermostFold(FoldRanges(), line);
    if (!range)
        return false;
    m_edit->Fold(std::span(&*range, 1));
    return true;
}

bool CodeEditor::ToggleFoldAtCaret() {
    const bool done = ToggleFold(CaretLine());
    m_edit->EnsureCaretVisible();
    return done;
}

void CodeEditor::FoldAll() {
    std::vector<highlight::FoldRange> outermost;
    for (const highlight::FoldRange& r : FoldRanges())
        if (outermost.empty() || r.First > outermost.back().Last)
            outermost.push_back(r);
    m_edit->Fold(outermost);
    m_edit->EnsureCaretVisible();
}

void CodeEditor::UnfoldAll() {
    m_edit->UnfoldAll();
    m_edit->EnsureCaretVisible();
}

// Enter: the closing word the line starts with goes back to its opener's indentation, and the
// new line starts at the indentation that the line before the caret leaves.
bool CodeEditor::Enter() {
    if (m_edit->IsReadOnly() || HasSelection())
        return false;
    m_edit->FinishLoading();
    // The outdent and the new line are one replacement of the line up to the caret: one undo
    // step.
    const int line = CaretLine();
    const int start = m_edit->LineIndex(line);
    const highlight::IndentStep step = Step();
    std::string before = m_edit->GetLine(line).substr(0, size_t(CaretColumn()));
    if (const auto want = CloserIndent(line, before, step))
        before = *want + before.substr(highlight::Indentation(before).size());
    const std::string indent = highlight::IndentAfter(before, step);
    Replace(start, start + CaretColumn(), before + "\n" + indent);
    m_edit->EnsureCaretVisible();
    return true;
}

// When `before` (the text of `line` before the caret) is a closing or continuing word alone,
// the indentation of its block's opener, if that is not the line's own.
std::optional<std::string> CodeEditor::CloserIndent(int line, const std::string& before,
                                                    const highlight::IndentStep& step) {
    const std::string_view lead = highlight::Indentation(before);
    const std::string_view word = std::string_view(before).substr(lead.size());
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) {
            return highlight::IsNameChar(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    const highlight::BlockRole role = highlight::ClassifyBlockWord(word).Role;
    if (role != highlight::BlockRole::Closer && role != highlight::BlockRole::Middle)
        return std::nullopt;
    const highlight::LineAt lines = [&](int i) { return i == line ? before : m_edit->GetLine(i); };
    auto want = highlight::IndentOfCloser(line, lines, step);
    if (want && *want == lead)
        return std::nullopt;
    return want;
}

void CodeEditor::OutdentCloser() {
    const int line = CaretLine();
    const int column = CaretColumn();
    const std::string before = m_edit->GetLine(line).substr(0, size_t(column));
    const auto want = CloserIndent(line, before, Step());
    if (!want)
        return;
    const int start = m_edit->LineIndex(line);
    const int lead = int(highlight::Indentation(before).size());
    Replace(start, start + lead, *want);
    const int caret = start + column - lead + int(want->size());
    m_edit->SetSelection(caret, caret);
}

// --- completion --------------------------------------------------------------------------------

bool CodeEditor::IsCompletionOpen() const {
    return m_completion && m_completion->isVisible();
}

std::vector<std::string> CodeEditor::CompletionEntries() const {
    std::vector<std::string> out;
    if (IsCompletionOpen())
        for (int i = 0; i < m_completion->count(); ++i)
            out.push_back(codepage::FromQString(m_completion->item(i)->text()));
    return out;
}

bool CodeEditor::OpenCompletion() {
    if (m_edit->IsReadOnly())
        return false;
    if (!m_completion) {
        m_completion = new QListWidget(m_edit);
        // A window of its own that never takes the keyboard: the keys stay with the editor,
        // which steers the list.
        m_completion->setWindowFlags(Qt::ToolTip | Qt::WindowDoesNotAcceptFocus);
        m_completion->setAttribute(Qt::WA_ShowWithoutActivating);
        m_completion->setFocusPolicy(Qt::NoFocus);
        m_completion->setUniformItemSizes(true);
        connect(m_completion, &QListWidget::itemClicked, this, [this] { InsertCompletion(); });
    }
    RefreshCompletion();
    return IsCompletionOpen();
}

void CodeEditor::RefreshCompletion() {
    const int line = CaretLine();
    const std::string text = m_edit->GetLine(line);
    const std::string_view prefix = highlight::WordBefore(text, CaretColumn());
    if (prefix.empty() || prefix == "#") {
        CloseCompletion();
        return;
    }
    highlight::RecordNames names;
    const int count = m_edit->LineCount();
    const int from = count <= 2 * kNameLines ? 0 : std::max(0, line - kNameLines);
    const int to = count <= 2 * kNameLines ? count : std::min(count, line + kNameLines);
    for (int i = from; i < to; ++i) {
        if (i == line) {
            // The word being typed is no name of the record yet.
            std::string rest = text;
            rest.erase(size_t(CaretColumn()) - prefix.size(), prefix.size());
            names.AddLine(rest);
        } else {
            names.AddLine(m_edit->GetLine(i));
        }
    }
    const std::vector<highlight::Candidate> found = highlight::Complete(prefix, names);
    if (found.empty()) {
        CloseCompletion();
        return;
    }
    m_completion->clear();
    for (const highlight::Candidate& c : found)
        m_completion->addItem(codepage::ToQString(c.Text));
    m_completion->setCurrentRow(0);
    m_completion->setFont(m_edit->font());
    const QRect caret = m_edit->PositionRect(m_edit->Caret().cpMax);
    const QFontMetrics metrics(m_edit->font());
    int width = 0;
    for (int i = 0; i < std::min(m_completion->count(), 200); ++i)
        width = std::max(width, metrics.horizontalAdvance(m_completion->item(i)->text()));
    const int rows = std::min(m_completion->count(), 10);
    m_completion->resize(width + 40, rows * metrics.height() + 8);
    m_completion->move(m_edit->mapToGlobal(m_edit->ViewportRect().topLeft() + caret.bottomLeft()));
    m_completion->show();
}

void CodeEditor::InsertCompletion() {
    if (!IsCompletionOpen() || !m_completion->currentItem())
        return;
    const std::string entry = codepage::FromQString(m_completion->currentItem()->text());
    CloseCompletion();
    const int line = CaretLine();
    const std::string text = m_edit->GetLine(line);
    const int column = CaretColumn();
    const std::string_view prefix = highlight::WordBefore(text, column);
    const int at = m_edit->LineIndex(line) + column;
    Replace(at - int(prefix.size()), at, entry);
}

void CodeEditor::CloseCompletion() {
    if (m_completion)
        m_completion->hide();
}

bool CodeEditor::HandleCompletionKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        CloseCompletion();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
        InsertCompletion();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int page = 9;
        int row = m_completion->currentRow();
        const int step = event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_Down   ? 1
                         : event->key() == Qt::Key_PageUp ? -page
                                                          : page;
        row = std::clamp(row + step, 0, m_completion->count() - 1);
        m_completion->setCurrentRow(row);
        return true;
    }
    default:
        return false;
    }
}

// --- events ------------------------------------------------------------------------------------

bool CodeEditor::HandleKey(QKeyEvent* event) {
    if (IsCompletionOpen() && HandleCompletionKey(event))
        return true;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Space) {
        OpenCompletion();
        return true;
    }
    // Ctrl and "=" (the key of "+" without Shift) zooms in as Ctrl++ does.
    if (mods == Qt::ControlModifier && event->key() == Qt::Key_Equal) {
        SetZoom(std::clamp(m_zoom + 1, -kMaxZoom, kMaxZoom));
        emit ZoomChanged(m_zoom);
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsPlain(event))
        return Enter();
    if (event->key() == Qt::Key_Tab && IsPlain(event))
        return ShiftLines(true);
    if (event->key() == Qt::Key_Backtab)
        return ShiftLines(false) || HasSelection();
    // A character that ends a word: a closing word before it goes to its place first.
    const QString text = event->text();
    if (!m_edit->IsReadOnly() && text.size() == 1 && !HasSelection() &&
        (mods & ~Qt::ShiftModifier) == Qt::NoModifier && text[0].unicode() >= 0x20 &&
        !highlight::IsNameChar(static_cast<unsigned char>(codepage::FromQString(text)[0]))) {
        m_edit->FinishLoading();
        OutdentCloser();
    }
    return false;
}

bool CodeEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::FontChange && !m_settingFont) {
            // The program set a font (either face of the font toggle): the zoom goes on top of
            // it once the control has taken it.
            m_baseFont = m_edit->font();
            QMetaObject::invokeMethod(
                this, [this] { ApplyFont(); }, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
    // The control's view (see RichEdit::FilterInput).
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool handled = HandleKey(key);
        if (!handled && m_autoCompletion && !IsCompletionOpen() && key->text().size() == 1 &&
            key->text()[0].isLetter())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const std::string text = m_edit->GetLine(CaretLine());
                    if (highlight::WordBefore(text, CaretColumn()).size() >= 3)
                        OpenCompletion();
                },
                Qt::QueuedConnection);
        return handled;
    }
    case QEvent::FocusOut:
        CloseCompletion();
        break;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int delta = wheel->angleDelta().y();
            if (delta != 0) {
                SetZoom(std::clamp(m_zoom + (delta > 0 ? 1 : -1), -kMaxZoom, kMaxZoom));
                emit ZoomChanged(m_zoom);
            }
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace editor
