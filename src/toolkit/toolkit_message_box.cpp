// Message boxes and questions, modal over the program's windows, or answered by a test's hook.

#include "base/codepage.h"
#include "base/i18n.h"
#include "toolkit/toolkit_internal.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tk {
namespace {

MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

// Filled only while a hook is answering a question or comparison, and empty otherwise.
std::vector<std::string>& HookedButtons() {
    static std::vector<std::string> buttons;
    return buttons;
}

// A box owned by the active window when that is one of the program's, with the icon of flags.
void PrepareBox(QMessageBox& box, std::string_view title, std::string_view text, int flags) {
    QWidget* owner = QApplication::activeWindow();
    // A negative number means the active window is not one of the program's, and the box then gets
    // no owner.
    if (owner && detail::WindowOf(owner) < 0)
        owner = nullptr;
    // The flags are passed again because setParent with a parent alone would clear the window type
    // and embed the box in its owner as a plain child.
    box.setParent(owner, box.windowFlags());
    box.setWindowTitle(codepage::ToQString(title));
    box.setText(codepage::ToQString(text));
    box.setWindowModality(Qt::ApplicationModal);
    // The icon is one value held in bits 4 to 7, so it is compared whole and not bit by bit: flags
    // of 0x10034 leave 0x30. An unlisted value gives a box without an icon.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
    }
}

std::pair<std::string, std::string>& HookedTexts() {
    static std::pair<std::string, std::string> texts;
    return texts;
}

// A read-only pane of one text, in the editor's fixed-width face, unwrapped like the editor.
QWidget* ComparePane(std::string_view caption, std::string_view text, QWidget* parent) {
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(codepage::ToQString(caption), pane));
    auto* view = new QPlainTextEdit(pane);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont face(QStringLiteral("Liberation Mono"));
    face.setStyleHint(QFont::Monospace);
    view->setFont(face);
    // Each CRLF pair becomes one newline for display only; a hook receives the texts as they were
    // passed.
    view->setPlainText(
        codepage::ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    layout->addWidget(view);
    return pane;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

// The reference stays valid, but the list is emptied as soon as the hook returns, so a test that
// needs it later must copy it.
const std::vector<std::string>& QuestionButtons() {
    return HookedButtons();
}

const std::pair<std::string, std::string>& ComparedTexts() {
    return HookedTexts();
}

// Returns one of the ID values, never a button index. A hook sees the flags unmasked, unlike in
// QuestionRequester.
int MessageRequester(std::string_view title, std::string_view text, int flags) {
    if (BoxHook())
        return BoxHook()(title, text, flags);
    QMessageBox box;
    PrepareBox(box, title, text, flags);
    const int kind = flags & 0x0F;
    if (kind == MB_YESNO || kind == MB_YESNOCANCEL) {
        // The buttons carry translated labels and belong to the box; the answer is found by
        // comparing their pointers with the clicked one.
        QAbstractButton* yes =
            box.addButton(codepage::ToQString(i18n::Tr("MessageBox", "Да")), QMessageBox::YesRole);
        QAbstractButton* no =
            box.addButton(codepage::ToQString(i18n::Tr("MessageBox", "Нет")), QMessageBox::NoRole);
        QAbstractButton* cancel =
            kind == MB_YESNOCANCEL
                ? box.addButton(codepage::ToQString(i18n::Tr("MessageBox", "Отмена")),
                                QMessageBox::RejectRole)
                : nullptr;
        box.setDefaultButton(static_cast<QPushButton*>(yes));
        // Esc and the close box: the way back where there is one.
        box.setEscapeButton(cancel ? cancel : no);
        box.exec();
        if (box.clickedButton() == yes)
            return IDYES;
        // Without a cancel button everything except yes is IDNO. With one, only a click on no
        // gives IDNO, and Esc or the close box gives IDCANCEL.
        return cancel && box.clickedButton() != no ? IDCANCEL : IDNO;
    }
    // There is one button, so the result is IDOK however the box is closed.
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.exec();
    return IDOK;
}

// Answers with the index of the clicked button in buttons, or cancelIndex when none of them was
// clicked.
int QuestionRequester(std::string_view title, std::string_view text,
                      const std::vector<std::string>& buttons, int cancelIndex, int flags) {
    if (BoxHook()) {
        HookedButtons() = buttons;
        // Only the icon bits of the caller's flags survive, since the buttons are told by
        // QuestionButtons: 0x24 reaches the hook as 0x10020.
        const int answer = BoxHook()(title, text, (flags & 0xF0) | kQuestionBox);
        HookedButtons().clear();
        return answer;
    }
    QMessageBox box;
    PrepareBox(box, title, text, flags);
    std::vector<QPushButton*> made;
    for (const std::string& label : buttons)
        made.push_back(box.addButton(codepage::ToQString(label), QMessageBox::ActionRole));
    // An empty list has no front element, so no default is set then.
    if (!made.empty())
        box.setDefaultButton(made.front());
    // An index out of range, such as -1, names no button, and what Esc does is left to Qt's own
    // rules.
    if (cancelIndex >= 0 && cancelIndex < int(made.size()))
        box.setEscapeButton(made[cancelIndex]);
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return int(i);
    return cancelIndex;
}

// Works like QuestionRequester, with two texts shown side by side: the result is a button index,
// or cancelIndex if the dialog is closed without a button.
int CompareRequester(std::string_view title, std::string_view text, std::string_view leftCaption,
                     std::string_view leftText, std::string_view rightCaption,
                     std::string_view rightText, const std::vector<std::string>& buttons,
                     int cancelIndex) {
    if (BoxHook()) {
        HookedButtons() = buttons;
        // Owned copies, left text first, so the hook can read them through ComparedTexts until
        // they are reset below.
        HookedTexts() = {std::string(leftText), std::string(rightText)};
        const int answer = BoxHook()(title, text, kQuestionBox | kCompareBox);
        HookedButtons().clear();
        HookedTexts() = {};
        return answer;
    }
    QWidget* owner = QApplication::activeWindow();
    if (owner && detail::WindowOf(owner) < 0)
        owner = nullptr;
    // The dialog lives on the stack and is the ancestor of every widget made below, so they are
    // all deleted when the function returns.
    QDialog dialog(owner);
    dialog.setWindowTitle(codepage::ToQString(title));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(900, 560);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(codepage::ToQString(text), &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* panes = new QHBoxLayout;
    panes->addWidget(ComparePane(leftCaption, leftText, &dialog));
    panes->addWidget(ComparePane(rightCaption, rightText, &dialog));
    // The stretch of 1 gives the panes the spare height when the dialog grows.
    layout->addLayout(panes, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    // Set before the dialog runs, so closing it without pressing a button leaves cancelIndex as
    // the answer.
    int answer = cancelIndex;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(codepage::ToQString(buttons[i]), &dialog);
        if (i == 0)
            button->setDefault(true);
        // The index is captured by value because the loop moves on. The references to dialog and
        // answer hold because exec returns before either goes out of scope.
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &answer, i] {
            answer = int(i);
            dialog.accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    // Esc and the close box answer cancelIndex.
    dialog.exec();
    return answer;
}

} // namespace tk
