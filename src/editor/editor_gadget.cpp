#include "editor/editor_gadget.h"

#include "editor/rich_edit.h"
#include "toolkit/gadget_adapter.h"

namespace editor {
namespace {

// The editor's items are its lines.
class EditorAdapter : public tk::GadgetAdapter {
public:
    explicit EditorAdapter(RichEdit* editor) : m_editor(editor) {}
    void ClearItems() override { m_editor->SetText({}); }
    int CountItems() const override {
        return m_editor->TextLength() == 0 ? 0 : m_editor->LineCount();
    }
    std::string ItemText(int item) const override { return m_editor->GetLine(item); }
    std::string Text() const override { return m_editor->GetText(); }
    void SetText(std::string_view text) override { m_editor->SetText(text); }
    void SetReadOnly(bool readOnly) override { m_editor->SetReadOnly(readOnly); }

private:
    RichEdit* m_editor;
};

} // namespace

RichEdit* EditorGadget(int number, int x, int y, int width, int height) {
    auto* editor = new RichEdit;
    // Every change of the text is an event of the editor's own. Text can arrive with no key
    // event behind it (an input method commits it, a drop puts it in); the loop still runs a
    // highlight cycle at once for it.
    QObject::connect(editor, &RichEdit::TextEdited, editor,
                     [number] { tk::QueueGadgetChange(number); });
    tk::RegisterGadget(number, editor, std::make_unique<EditorAdapter>(editor), x, y, width,
                       height);
    return editor;
}

} // namespace editor
