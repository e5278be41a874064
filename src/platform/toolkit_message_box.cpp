// Message boxes and questions, modal over the program's windows, or answered by a test's hook.

#include "platform/codepage.h"
#include "platform/i18n.h"
#include "platform/toolkit_internal.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tk {
namespace {

// A function-local static is built on first use, so a hook can be set however early the caller
// runs, without depending on static initialisation order.
MessageBoxHook& BoxHook() {
    static MessageBoxHook hook;
    return hook;
}

// Holds the labels of a question while the hook is answering it, and is empty again once the
// answer is in.
std::vector<std::string>& HookedButtons() {
    static std::vector<std::string> buttons;
    return buttons;
}

// A box owned by the active window when that is one of the program's, with the icon of flags.
void PrepareBox(QMessageBox& box, std::string_view title, std::string_view text, int flags) {
    QWidget* owner = QApplication::activeWindow();
    if (owner && detail::WindowOf(owner) < 0)
        owner = nullptr;
    // The flags are passed back in because setParent with a parent alone resets them, which would
    // make the box a child widget drawn inside its owner.
    box.setParent(owner, box.windowFlags());
    box.setWindowTitle(codepage::ToQString(title));
    box.setText(codepage::ToQString(text));
    box.setWindowModality(Qt::ApplicationModal);
    // The mask isolates the icon bits: MB_YESNO with MB_ICONWARNING is 0x34, which gives 0x30
    // here.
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

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    BoxHook() = std::move(hook);
}

const std::vector<std::string>& QuestionButtons() {
    return HookedButtons();
}

int MessageRequester(std::string_view title, std::string_view text, int flags) {
    if (BoxHook())
        return BoxHook()(title, text, flags);
    QMessageBox box;
    PrepareBox(box, title, text, flags);
    if ((flags & 0x0F) == MB_YESNO) {
        QAbstractButton* yes =
            box.addButton(codepage::ToQString(i18n::Tr("MessageBox", "Да")), QMessageBox::YesRole);
        QAbstractButton* no =
            box.addButton(codepage::ToQString(i18n::Tr("MessageBox", "Нет")), QMessageBox::NoRole);
        box.setDefaultButton(static_cast<QPushButton*>(yes));
        // Escape and closing the box count as No, so IDYES needs an actual press of Yes.
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes ? IDYES : IDNO;
    }
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.exec();
    return IDOK;
}

int QuestionRequester(std::string_view title, std::string_view text,
                      const std::vector<std::string>& buttons, int cancelIndex, int flags) {
    if (BoxHook()) {
        // The labels go in before the hook runs, so that it can read them through
        // QuestionButtons(). The flags it gets keep their icon bits, while kQuestionBox takes the
        // place of the low ones.
        HookedButtons() = buttons;
        const int answer = BoxHook()(title, text, (flags & 0xF0) | kQuestionBox);
        HookedButtons().clear();
        return answer;
    }
    QMessageBox box;
    PrepareBox(box, title, text, flags);
    std::vector<QPushButton*> made;
    for (const std::string& label : buttons)
        made.push_back(box.addButton(codepage::ToQString(label), QMessageBox::ActionRole));
    if (!made.empty())
        box.setDefaultButton(made.front());
    // An index outside the list, such as -1, sets no escape button, yet it is still the answer
    // when none of the made buttons was clicked.
    if (cancelIndex >= 0 && cancelIndex < int(made.size()))
        box.setEscapeButton(made[cancelIndex]);
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
        if (box.clickedButton() == made[i])
            return int(i);
    return cancelIndex;
}

} // namespace tk
