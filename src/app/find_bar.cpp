/*
 * Searches the editor's text, marks and counts the matches, replaces them, and jumps to a line by
 * number. FindInText does the searching; FindBar keeps its result in m_matches, and Recompute must
 * refresh that list after a change of text, needle or option, since it holds plain positions.
 * Which match is current is not stored but derived from the editor's selection, so moving the
 * caret needs no bookkeeping. Edits made while the bar is open reach Recompute through the
 * m_remark timer. GoToLineBar is separate and shares only the editor and the way of closing.
 */
#include "app/find_bar.h"

#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/rich_edit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

using i18n::Tr;

namespace app {

namespace {

// A text of the program (Windows-1251, from i18n::Tr) as the widgets show it.
QString Shown(const std::string& ansi) {
    return codepage::ToQString(ansi);
}

// Case folding as the code page lower-cases, for every UTF-16 unit: a character Windows-1251
// holds becomes its lower-case form there; any other stays as it is. One unit for one, so
// positions in the folded text are positions in the text.
const std::vector<char16_t>& FoldTable() {
    // Built once, on the first call. The table starts as the identity, then the 256 code page
    // characters are overwritten: byte 0x41 'A' lowers to 0x61, so t['A'] becomes 'a'. With
    // 0x10000 entries any char16_t is a valid index.
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (int u = 0; u < 0x10000; ++u)
            t[size_t(u)] = char16_t(u);
        for (int b = 0; b < 256; ++b) {
            const char16_t from = codepage::ToUnicode(static_cast<unsigned char>(b));
            t[from] = codepage::ToUnicode(codepage::LowerByte(static_cast<unsigned char>(b)));
        }
        return t;
    }();
    return table;
}

QString Folded(const QString& text) {
    const auto& fold = FoldTable();
    // The buffer starts uninitialised; the loop below fills all of it, as both strings have the
    // same length.
    QString out(text.size(), Qt::Uninitialized);
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < text.size(); ++i)
        to[i] = fold[from[i]];
    return out;
}

// Looks at one UTF-16 unit, so half of a surrogate pair does not count as part of a word.
bool IsWordChar(QChar c) {
    return c == u'_' || c.isLetterOrNumber();
}

base::Colour MarkColour() {
    return base::Rgb(255, 226, 110);
}

int SelectionStart(const editor::RichEdit* editor) {
    return editor->GetSelection().cpMin;
}

int SelectionEnd(const editor::RichEdit* editor) {
    return editor->GetSelection().cpMax;
}

// The end is exclusive: a match at 5 of length 3 becomes {5, 8}.
editor::RichEdit::CharRange RangeOf(const TextRange& match) {
    return {match.Start, match.Start + match.Length};
}

} // namespace

// Returns the matches in ascending order and without overlap: "aa" in "aaaa" is found at 0 and 2.
// ReplaceAll and the searches for a neighbouring match rely on that order.
QList<TextRange> FindInText(const QString& text, const QString& needle, bool matchCase,
                            bool wholeWord) {
    QList<TextRange> found;
    // An empty needle would be found at the same position again and again, and the loop would not
    // end.
    if (needle.isEmpty())
        return found;
    const QString hay = matchCase ? text : Folded(text);
    const QString what = matchCase ? needle : Folded(needle);
    for (qsizetype at = hay.indexOf(what); at >= 0;) {
        const qsizetype end = at + what.size();
        // The start and end of the text count as word boundaries. After a refusal the search moves
        // on by one unit only, so an overlapping candidate is still tried. In "concat cat" the
        // "cat" at 3 is refused because of the 'n' before it, and the one at 7 is taken.
        if (wholeWord &&
            ((at > 0 && IsWordChar(hay[at - 1])) || (end < hay.size() && IsWordChar(hay[end])))) {
            at = hay.indexOf(what, at + 1);
            continue;
        }
        found.append({int(at), int(what.size())});
        at = hay.indexOf(what, end);
    }
    return found;
}

// ---- FindBar ----

FindBar::FindBar(editor::RichEdit* editor, QWidget* parent) : QWidget(parent), m_editor(editor) {
    m_find = new QLineEdit(this);
    m_find->setPlaceholderText(Shown(Tr("Search", "Найти")));
    m_find->setClearButtonEnabled(true);
    m_previous = new QPushButton(Shown(Tr("Search", "Назад")), this);
    m_next = new QPushButton(Shown(Tr("Search", "Далее")), this);
    m_matchCase = new QCheckBox(Shown(Tr("Search", "Учитывать регистр")), this);
    m_wholeWord = new QCheckBox(Shown(Tr("Search", "Слово целиком")), this);
    m_status = new QLabel(this);
    auto* close = new QToolButton(this);
    close->setText(QStringLiteral("\u00D7"));
    close->setToolTip(Shown(Tr("Search", "Закрыть (Esc)")));
    close->setAutoRaise(true);

    m_replaceRow = new QWidget(this);
    m_replace = new QLineEdit(m_replaceRow);
    m_replace->setPlaceholderText(Shown(Tr("Search", "Заменить на")));
    m_replaceOne = new QPushButton(Shown(Tr("Search", "Заменить")), m_replaceRow);
    m_replaceAll = new QPushButton(Shown(Tr("Search", "Заменить все")), m_replaceRow);

    // Inside a dialog an auto-default button could be pressed by Enter; here Enter belongs to
    // eventFilter.
    for (QPushButton* b : {m_previous, m_next, m_replaceOne, m_replaceAll})
        b->setAutoDefault(false);

    auto* findRow = new QHBoxLayout;
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(m_previous);
    findRow->addWidget(m_next);
    findRow->addWidget(m_matchCase);
    findRow->addWidget(m_wholeWord);
    findRow->addWidget(m_status);
    findRow->addWidget(close);
    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(m_replace, 1);
    replaceRow->addWidget(m_replaceOne);
    replaceRow->addWidget(m_replaceAll);
    replaceRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->addLayout(findRow);
    layout->addWidget(m_replaceRow);
    // Hidden explicitly, so that ReplaceShown answers false before the first opening.
    m_replaceRow->hide();
    hide();
    // Tab from the find field goes straight to the replace field while that is shown.
    setTabOrder(m_find, m_replace);

    // A single shot with no delay fires once control is back in the event loop, so several edits
    // made in one go cost one search.
    m_remark = new QTimer(this);
    m_remark->setSingleShot(true);
    m_remark->setInterval(0);
    connect(m_remark, &QTimer::timeout, this, [this] {
        Recompute();
        ShowCount();
    });

    // As the user types: the first match from where the bar opened. An option changed: the
    // first from the current selection, which stays when it is still a match.
    connect(m_find, &QLineEdit::textEdited, this, [this] { SelectFrom(m_origin); });
    auto options = [this] { SelectFrom(SelectionStart(m_editor)); };
    connect(m_matchCase, &QCheckBox::toggled, this, options);
    connect(m_wholeWord, &QCheckBox::toggled, this, options);
    connect(m_next, &QPushButton::clicked, this, &FindBar::FindNext);
    connect(m_previous, &QPushButton::clicked, this, &FindBar::FindPrevious);
    connect(m_replaceOne, &QPushButton::clicked, this, &FindBar::ReplaceCurrent);
    connect(m_replaceAll, &QPushButton::clicked, this, &FindBar::ReplaceAll);
    connect(close, &QToolButton::clicked, this, &FindBar::Close);
    // A hidden bar does not search on edits; Open searches afresh anyway.
    connect(m_editor, &editor::RichEdit::TextEdited, this, [this] {
        if (isVisible())
            m_remark->start();
    });
    // The filter sees keys before the fields do, so Enter, F3 and Escape can be taken from them.
    m_find->installEventFilter(this);
    m_replace->installEventFilter(this);
}

// isHidden asks about the row's own flag. isVisible would also be false whenever the whole bar is
// hidden.
bool FindBar::ReplaceShown() const {
    return !m_replaceRow->isHidden();
}

QString FindBar::StatusText() const {
    return m_status->text();
}

void FindBar::OpenFind() {
    Open(false);
}

void FindBar::OpenReplace() {
    Open(true);
}

// Takes the selection as the needle unless it spans lines; otherwise the previous needle stays.
// setText does not emit textEdited, so the selection is not moved on opening, and the search has
// to be run explicitly at the end.
void FindBar::Open(bool replace) {
    const QString selected = m_editor->SelectionText();
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator) &&
        !selected.contains(QChar::LineSeparator))
        m_find->setText(selected);
    m_origin = SelectionStart(m_editor);
    m_replaceRow->setVisible(replace);
    show();
    m_find->setFocus();
    m_find->selectAll();
    Recompute();
    ShowCount();
}

// Leaves the selection alone; callers decide whether to move it.
void FindBar::Recompute() {
    m_matches = FindInText(m_editor->RawText(), m_find->text(), m_matchCase->isChecked(),
                           m_wholeWord->isChecked());
    Mark();
}

// At most kMaxMarks matches are coloured, but m_matches keeps them all, so counting, stepping and
// replacing are not cut short.
void FindBar::Mark() {
    std::vector<editor::RichEdit::CharRange> marks;
    for (int i = 0; i < m_matches.size() && i < kMaxMarks; ++i)
        marks.push_back(RangeOf(m_matches[i]));
    m_editor->MarkRanges(marks, MarkColour());
}

// Both ends must agree: a selection that covers only part of a match, or more than it, gives -1.
int FindBar::CurrentMatch() const {
    const int start = SelectionStart(m_editor);
    const int end = SelectionEnd(m_editor);
    for (int i = 0; i < m_matches.size(); ++i)
        if (m_matches[i].Start == start && m_matches[i].Start + m_matches[i].Length == end)
            return i;
    return -1;
}

// Takes the first match at or after the position, else wraps to the first one. With matches at 2
// and 10, position 5 selects the one at 10 and position 12 the one at 2. With no match the index
// stays -1 and Select only updates the status.
void FindBar::SelectFrom(int position) {
    Recompute();
    int index = -1;
    for (int i = 0; i < m_matches.size() && index < 0; ++i)
        if (m_matches[i].Start >= position)
            index = i;
    Select(index < 0 && !m_matches.isEmpty() ? 0 : index);
}

void FindBar::Select(int index) {
    if (index >= 0 && index < m_matches.size()) {
        m_editor->SetSelection(m_matches[index].Start,
                               m_matches[index].Start + m_matches[index].Length);
        m_editor->EnsureCaretVisible();
    }
    ShowCount();
}

// Indexes count from 0, so the third of seven matches shows as 3 of 7. When the selection is not a
// match, only the total is shown.
void FindBar::ShowCount() {
    const int current = CurrentMatch();
    if (m_find->text().isEmpty())
        m_status->clear();
    else if (m_matches.isEmpty())
        m_status->setText(Shown(Tr("Search", "Не найдено")));
    else if (current >= 0)
        m_status->setText(Shown(Tr("Search", "%1 из %2")).arg(current + 1).arg(m_matches.size()));
    else
        m_status->setText(Shown(Tr("Search", "Найдено: %1")).arg(m_matches.size()));
}

void FindBar::FindNext() {
    if (m_matches.isEmpty()) {
        ShowCount();
        return;
    }
    // From a current match the search goes on at its end, so one directly adjoining it is next.
    // Otherwise it begins at the selection's start, so a match right at the caret is not skipped.
    const int from = CurrentMatch() >= 0 ? SelectionEnd(m_editor) : SelectionStart(m_editor);
    for (int i = 0; i < m_matches.size(); ++i)
        if (m_matches[i].Start >= from)
            return Select(i);
    Select(0); // from the top again
}

void FindBar::FindPrevious() {
    if (m_matches.isEmpty()) {
        ShowCount();
        return;
    }
    // The comparison below is strict, so the match now selected is not chosen again.
    const int from = SelectionStart(m_editor);
    for (int i = int(m_matches.size()) - 1; i >= 0; --i)
        if (m_matches[i].Start < from)
            return Select(i);
    Select(int(m_matches.size()) - 1); // from the bottom again
}

void FindBar::ReplaceCurrent() {
    // Nothing is replaced unless a match is selected: the first press then only selects one, and
    // the next press replaces it.
    if (CurrentMatch() < 0) {
        FindNext();
        return;
    }
    m_editor->ReplaceSelectionText(m_replace->text());
    // The replacement may shift later positions, so the list is rebuilt before FindNext uses it.
    Recompute();
    FindNext();
}

void FindBar::ReplaceAll() {
    // An edit may still be waiting for the timer, so the positions are brought up to date before
    // they are used.
    Recompute();
    const int count = int(m_matches.size());
    if (count > 0) {
        // One edit of the document for all of them, one undo step.
        std::vector<editor::RichEdit::CharRange> ranges;
        ranges.reserve(size_t(count));
        for (const TextRange& match : m_matches)
            ranges.push_back(RangeOf(match));
        m_editor->ReplaceRanges(ranges, m_replace->text());
    }
    // The edit may have started the timer, whose ShowCount would overwrite the message set below.
    // Replacing "a" with "aa" leaves new matches; they are marked, but the status still tells how
    // many were replaced.
    m_remark->stop();
    Recompute();
    m_status->setText(count > 0 ? Shown(Tr("Search", "Заменено: %1")).arg(count)
                                : Shown(Tr("Search", "Не найдено")));
}

void FindBar::Close() {
    // A timer still pending would search and mark the text again after the bar has gone.
    m_remark->stop();
    m_matches.clear();
    // The bar is the only user of the editor's extra selections.
    m_editor->MarkRanges({}, MarkColour());
    hide();
    m_editor->setFocus();
    emit Closed();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool shift = key->modifiers() & Qt::ShiftModifier;
        switch (key->key()) {
        // Enter depends on the field: in the replace field it replaces the current match, or all
        // with Ctrl; in the find field it steps forward, or back with Shift. Returning true keeps
        // the key from the field.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (watched == m_replace && (key->modifiers() & Qt::ControlModifier))
                ReplaceAll();
            else if (watched == m_replace)
                ReplaceCurrent();
            else if (shift)
                FindPrevious();
            else
                FindNext();
            return true;
        case Qt::Key_F3:
            shift ? FindPrevious() : FindNext();
            return true;
        case Qt::Key_Escape:
            Close();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Escape and F3 again, for when the focus is on a button or a check box, which have no event
// filter.
void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        event->modifiers() & Qt::ShiftModifier ? FindPrevious() : FindNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- GoToLineBar ----

GoToLineBar::GoToLineBar(editor::RichEdit* editor, QWidget* parent)
    : QWidget(parent), m_editor(editor) {
    m_label = new QLabel(this);
    m_field = new QLineEdit(this);
    // The upper limit is only a bound that fits an int. The real line count changes with the text,
    // so Go applies it.
    m_field->setValidator(new QIntValidator(1, 1 << 30, m_field));
    m_field->setMaximumWidth(120);
    auto* go = new QPushButton(Shown(Tr("Search", "Перейти")), this);
    go->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_label);
    layout->addWidget(m_field);
    layout->addWidget(go);
    layout->addStretch();
    hide();
    connect(go, &QPushButton::clicked, this, &GoToLineBar::Go);
    m_field->installEventFilter(this);
}

int GoToLineBar::LineCount() const {
    return m_editor->LineCount();
}

// The range and the line number are read at each opening; the line shown is the one where the
// selection starts.
void GoToLineBar::Open() {
    const int count = LineCount();
    m_label->setText(Shown(Tr("Search", "Строка (1–%1):")).arg(count));
    const int line = m_editor->LineFromChar(SelectionStart(m_editor));
    m_field->setText(QString::number(line + 1));
    show();
    m_field->setFocus();
    m_field->selectAll();
}

void GoToLineBar::Go() {
    // In a text of 50 lines, 999 becomes 50, and an empty field, which toInt reads as 0, becomes
    // 1. LineIndex counts from 0, hence the subtraction.
    const int line = std::clamp(m_field->text().toInt(), 1, LineCount());
    const int start = m_editor->LineIndex(line - 1);
    m_editor->SetSelection(start, start);
    m_editor->CentreCaret();
    Close();
}

void GoToLineBar::Close() {
    hide();
    m_editor->setFocus();
    // Emitted last, when the bar is already hidden and the editor has been given the focus.
    emit Closed();
}

bool GoToLineBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter is taken here, before the field's validator could hold it back, so Go must cope
        // with an empty field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Go();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace app
