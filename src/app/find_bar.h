#pragma once

// The find bar and the go-to-line bar of the editor control, meant to sit below it.
//
// FindBar marks every match in the editor with extra selections, which lie over the text's own
// colours without touching them (those are layout formats of the lines), and selects the
// current match as the editor's real selection. Matching ignores case as the code page
// lower-cases (Latin and Cyrillic) unless "match case" is on; "whole word" wants no letter,
// digit or "_" on either side. Matches do not overlap: each search goes on after the last one.
//
// Keys: in the find field, Enter and F3 find the next match, Shift+Enter and Shift+F3 the
// previous one; in the replace field Enter replaces the current match, Ctrl+Enter every match. Esc
// closes the bar and gives the editor the focus back.

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
namespace editor {
class RichEdit;
}
class QPushButton;
class QTimer;

namespace app {

struct TextRange {
    int Start = 0;
    int Length = 0;
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The matches of needle in text, left to right, none overlapping the one before it.
QList<TextRange> FindInText(const QString& text, const QString& needle, bool matchCase,
                            bool wholeWord);

class FindBar : public QWidget {
    Q_OBJECT
public:
    // At most this many matches are marked (all of them are still found and counted).
    static constexpr int kMaxMarks = 10000;

    explicit FindBar(editor::RichEdit* editor, QWidget* parent = nullptr);

    // Shows the bar, without the replace row (Ctrl+F) or with it (Ctrl+H), with the editor's
    // selected text (when it is one line) in the field, selected, and the focus in the field.
    void OpenFind();
    void OpenReplace();

    QLineEdit* FindField() const { return m_find; }
    QLineEdit* ReplaceField() const { return m_replace; }
    QCheckBox* MatchCaseBox() const { return m_matchCase; }
    QCheckBox* WholeWordBox() const { return m_wholeWord; }
    QPushButton* NextButton() const { return m_next; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* ReplaceButton() const { return m_replaceOne; }
    QPushButton* ReplaceAllButton() const { return m_replaceAll; }
    bool ReplaceShown() const;
    QString StatusText() const;

    // The matches in the editor's text now, and which of them is selected (-1: none).
    const QList<TextRange>& Matches() const { return m_matches; }
    int CurrentMatch() const;

public slots:
    void FindNext();
    void FindPrevious();
    // Replaces the selected match and goes on to the next; selects the next when none is.
    void ReplaceCurrent();
    // Every match replaced in one edit: one undo takes it all back.
    void ReplaceAll();
    void Close();

signals:
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(bool replace);
    void Recompute();
    void Mark();
    void Select(int index);
    // Selects the first match at or after position, or else the first of all.
    void SelectFrom(int position);
    void ShowCount();

    editor::RichEdit* m_editor = nullptr;
    QLineEdit* m_find = nullptr;
    QLineEdit* m_replace = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_replaceOne = nullptr;
    QPushButton* m_replaceAll = nullptr;
    QWidget* m_replaceRow = nullptr;
    QLabel* m_status = nullptr;
    QTimer* m_remark = nullptr; // coalesces the re-marking after edits of the text
    QList<TextRange> m_matches;
    int m_origin = 0; // where the search as you type begins: the selection when the bar opened
};

class GoToLineBar : public QWidget {
    Q_OBJECT
public:
    explicit GoToLineBar(editor::RichEdit* editor, QWidget* parent = nullptr);

    // Shows the bar with the caret's line number in the field, selected.
    void Open();
    QLineEdit* Field() const { return m_field; }

public slots:
    // Puts the caret at the start of the field's line (kept within the text), closes the bar.
    void Go();
    void Close();

signals:
    void Closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int LineCount() const;
    editor::RichEdit* m_editor = nullptr;
    QLineEdit* m_field = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace app
