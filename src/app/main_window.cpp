#include "app/main_window.h"
#include "editor/editor_gadget.h"

#include "app/about_window.h"
#include "app/code_view.h"
#include "app/embedded_images.h"
#include "app/menu_bar.h"
#include "app/new_record_window.h"
#include "app/notebook_location_ui.h"
#include "app/notebook_session.h"
#include "app/outside_changes.h"
#include "app/program_state.h"
#include "app/record_actions.h"
#include "app/record_manage_actions.h"
#include "app/search_actions.h"
#include "app/tiled_background.h"
#include "app/transfer_actions.h"
#include "base/codepage.h"
#include "base/i18n.h"
#include "editor/editor_menu.h"
#include "editor/highlight_cycle.h"
#include "editor/rich_edit.h"
#include "session/command_line.h"
#include "session/notebook_location.h"
#include "session/settings.h"
#include "toolkit/file_watch.h"
#include "toolkit/image_gadget.h"
#include "toolkit/image_registry.h"
#include "toolkit/toolkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>

#include <algorithm>
#include <iostream>

using i18n::Tr;

namespace app {
namespace {

constexpr base::Colour kLinkHover = base::Rgb(255, 0, 0);

void LoadEditorFont() {
    tk::LoadFont(EditorFont, State().fontToggleState ? "Courier New" : "Courier", 10,
                 tk::kFontHighQuality);
}

// Everything reached by Tab in reading order, each with the name a screen reader says; the
// record list opens a record on Enter or a click, not as the keys move through it.
void PrepareForKeyboard() {
    tk::SetListPicksOnEnter(RecordList);
    tk::SetTabOrder({GroupCombo, RecordList, NameField, NoteEditor, FontToggle, DeleteButton,
                     NewButton, SaveButton, CommunityLink, AboutLink});
    tk::SetGadgetLabel(NameLabel, NameField);
    tk::SetGadgetLabel(BodyLabel, NoteEditor);
    tk::SetGadgetAccessibleName(GroupCombo, Tr("MainWindow", "Группа"));
    tk::SetGadgetAccessibleName(RecordList, Tr("MainWindow", "Записи группы"));
    tk::SetGadgetAccessibleName(AboutLink, Tr("MainWindow", "О программе"));
    tk::SetGadgetToolTip(AboutLink, Tr("MainWindow", "О программе"));
    tk::SetGadgetToolTip(FontToggle,
                         Tr("MainWindow", "Шрифт редактора Courier New вместо Courier (Ctrl+M)"));
}

void CreateGadgets() {
    tk::ImageGadget(BannerImage, 380, 5, 60, 47, BannerImageNumber);
    tk::ImageGadget(FolderImage, 845, 5, 60, 47, FolderImageNumber);
    tk::ComboBoxGadget(GroupCombo, 5, 10, 275, 20, 350);
    tk::ButtonGadget(DeleteButton, 340, 610, 130, 20, Tr("MainWindow", "Удалить запись"));
    tk::ButtonGadget(NewButton, 540, 610, 130, 20, Tr("MainWindow", "Новая запись"));
    tk::ButtonGadget(SaveButton, 740, 610, 130, 20, Tr("MainWindow", "Сохранить изменения"));
    tk::ListIconGadget(RecordList, 5, 35, 275, 585, Tr("MainWindow", "Темы:"), 100);
    tk::FitListColumn(RecordList);
    tk::TextGadget(NameLabel, 290, 56, 60, 15, Tr("MainWindow", "Имя темы :"));
    tk::TextGadget(BodyLabel, 290, 77, 60, 15, Tr("MainWindow", "Описание :"));
    editor::EditorGadget(NoteEditor, 285, 95, 650, 500);
    LoadEditorFont();
    tk::SetGadgetFont(NoteEditor, EditorFont);
    tk::CheckBoxGadget(FontToggle, 290, 33, 40, 20, Tr("MainWindow", "Max"));
    tk::SetGadgetState(FontToggle, State().fontToggleState);
    tk::HyperLinkGadget(CommunityLink, 50, 625, 100, 15, kCommunityLinkText, kLinkHover);
    tk::HyperLinkGadget(AboutLink, 925, 5, 10, 15, "?", kLinkHover);
    tk::StringGadget(NameField, 360, 54, 470, 20, NoRecordName());
    tk::SplitterBarGadget(ListSplitter, 280, 35, 5, 585);
    tk::SetGadgetAccessibleName(ListSplitter, Tr("MainWindow", "Граница списка и текста"));
    // The open record's name, to read and copy; renaming is F2's (the selected row's).
    tk::SetGadgetReadOnly(NameField, true);
    PrepareForKeyboard();
}

// How the gadgets follow a larger client area and the bar between the record list and the
// editor; the rest keep their place and size.
enum Follow : unsigned {
    MoveRight = 1,    // keeps its distance from the right edge
    MoveDown = 2,     // keeps its distance from the bottom edge
    GrowWidth = 4,    // its right side keeps its distance from the right edge
    GrowHeight = 8,   // its bottom keeps its distance from the bottom edge
    SplitMoves = 16,  // right of the bar: moves with it
    SplitGrows = 32,  // left of the bar: its right side moves with it
    SplitShrinks = 64 // right of the bar: its left side moves with it, its right side stays
};
struct Stretch {
    int gadget;
    QRect at; // in the smallest client area, where CreateGadgets puts it
    unsigned follow;
};
constexpr Stretch kStretch[] = {
    {RecordList, QRect(5, 35, 275, 585), GrowHeight | SplitGrows},
    {GroupCombo, QRect(5, 10, 275, 20), SplitGrows},
    {ListSplitter, QRect(280, 35, 5, 585), GrowHeight | SplitMoves},
    {NoteEditor, QRect(285, 95, 650, 500), GrowWidth | GrowHeight | SplitShrinks},
    {NameLabel, QRect(290, 56, 60, 15), SplitMoves},
    {BodyLabel, QRect(290, 77, 60, 15), SplitMoves},
    {FontToggle, QRect(290, 33, 40, 20), SplitMoves},
    {BannerImage, QRect(380, 5, 390, 40), SplitMoves},
    {DeleteButton, QRect(340, 610, 130, 20), MoveRight | MoveDown},
    {NewButton, QRect(540, 610, 130, 20), MoveRight | MoveDown},
    {SaveButton, QRect(740, 610, 130, 20), MoveRight | MoveDown},
    {CommunityLink, QRect(50, 625, 100, 15), MoveDown},
    {AboutLink, QRect(925, 5, 10, 15), MoveRight},
    // The name field widens with the window, the folder picture after it keeping its place.
    {NameField, QRect(360, 54, 470, 20), GrowWidth | SplitShrinks},
    {FolderImage, QRect(845, 5, 80, 80), MoveRight},
};

// Gadget events after which the open record, or its saved state, may be another.
bool ChangesTheRecord(int gadget) {
    return gadget == RecordList || gadget == SaveButton || gadget == DeleteButton;
}

constexpr editor::EditorMenuNumbers kEditorMenu{MainWindow, NoteEditor, EditorMenu};

// False when the program is to end.
bool DispatchGadget(int gadget) {
    switch (gadget) {
    case GroupCombo:
        RefreshRecordList();
        break;
    case RecordList:
        // A right click selects its row for the record menu; it opens nothing.
        if (tk::EventType() == tk::GadgetEventType::RightClick ||
            tk::EventType() == tk::GadgetEventType::RightDoubleClick)
            break;
        if (OpenRecord() == AfterOpen::EndProgram)
            return false;
        if (tk::EventType() == tk::GadgetEventType::LeftDoubleClick)
            OpenRenameRecordWindow();
        break;
    case SaveButton:
        SaveRecord();
        break;
    case NewButton:
        OpenNewRecordWindow();
        break;
    case DeleteButton:
        DeleteRecord();
        break;
    case ConfirmButton:
        ConfirmNewRecord();
        break;
    case NewRecordCancelButton:
        tk::CloseWindow(NewRecordWindow);
        break;
    case FontToggle:
        ToggleEditorFont();
        break;
    case ListSplitter:
        MoveListSplit(tk::GetGadgetState(ListSplitter));
        break;
    case CommunityLink:
        OpenCommunitySite();
        break;
    case AboutLink:
        OpenAboutWindow();
        break;
    case AuthorSiteLink:
        OpenAuthorSite();
        break;
    case EnvironmentLink:
        OpenEnvironmentSite();
        break;
    default:
        // The search window's choices and the search's keys.
        if (IsSearchEvent(gadget))
            return RunSearchEvent(gadget);
        DispatchManageGadget(gadget);
        break; // the iteration's highlight cycle has run
    }
    return true;
}

} // namespace

std::string NoRecordName() {
    return Tr("MainWindow", "Имя отсутствует");
}

int FontToggleState() {
    return State().fontToggleState;
}

void ToggleEditorFont() {
    State().fontToggleState ^= 1;
    settings::SetFontToggleState(State().fontToggleState);
    LoadEditorFont();
    tk::SetGadgetFont(NoteEditor, EditorFont);
    // The check box and the menu's item each flip by themselves when chosen; the other one
    // follows here.
    tk::SetGadgetState(FontToggle, State().fontToggleState);
    SetMaxFontItemState(State().fontToggleState);
}

void OpenCommunitySite() {
    tk::OpenWebAddress(kCommunityAddress);
}

void BuildMainWindow() {
    State().fontToggleState = settings::FontToggleState();
    State().listSplit = settings::ListSplit();
    State().eventWindow = 0;
    // MainWindow's two pictures, before it opens; one that cannot be decoded leaves its image
    // gadget empty.
    tk::UsePngImageDecoder();
    DecodeEmbeddedImage(embedded::Banner());
    DecodeEmbeddedImage(embedded::FolderImage);
    tk::OpenWindow(MainWindow, 0, 0, kMainClientWidth, kMainClientHeight, "Codalune");
    // Both before the gadgets: making a window resizable shows it again, and a menu bar moves
    // the gadgets already there into the client area below it; either would send focus events
    // to the gadgets.
    tk::SetWindowResizable(MainWindow, kMainClientWidth, kMainClientHeight);
    CreateMainMenuBar();
    CreateGadgets();
    editor::CreateEditorMenu(EditorMenu);
    CreateRecordMenu();
    CreateSearchGadgets();
    SetUpCodeEditor();
    AcceptDragAndDrop();
    tk::RestoreWindowGeometry(MainWindow, settings::MainWindowGeometry());
    PlaceGadgets(tk::WindowClientWidth(MainWindow), tk::WindowClientHeight(MainWindow));
    LoadGroups();
    State().title.clear();
    UpdateWindowTitle(true);
}

int ListSplitWithin(int split, int clientWidth) {
    const int dx = std::max(0, clientWidth - kMainClientWidth);
    // The list keeps kMinListWidth pixels, and ends before "Удалить запись", which keeps its place.
    return std::clamp(split, kMinListWidth - 275, 55 + dx);
}

void PlaceGadgets(int clientWidth, int clientHeight) {
    const int dx = std::max(0, clientWidth - kMainClientWidth);
    const int dy = std::max(0, clientHeight - kMainClientHeight);
    const int split = ListSplitWithin(State().listSplit, clientWidth);
    for (const Stretch& s : kStretch) {
        const int x = s.at.x() + (s.follow & MoveRight ? dx : 0) +
                      (s.follow & (SplitMoves | SplitShrinks) ? split : 0);
        const int y = s.at.y() + (s.follow & MoveDown ? dy : 0);
        const int w = s.at.width() + (s.follow & GrowWidth ? dx : 0) +
                      (s.follow & SplitGrows ? split : 0) - (s.follow & SplitShrinks ? split : 0);
        const int h = s.at.height() + (s.follow & GrowHeight ? dy : 0);
        tk::ResizeGadget(s.gadget, x, y, w, h);
    }
}

void MoveListSplit(int barX) {
    const int width = tk::WindowClientWidth(MainWindow);
    State().listSplit = ListSplitWithin(barX - 280, width);
    PlaceGadgets(width, tk::WindowClientHeight(MainWindow));
}

std::string MainWindowTitle(bool unsavedEdits) {
    const QString folder = QFile::decodeName(QByteArray::fromStdString(CurrentNotebook().Folder()));
    QString name = QFileInfo(folder).fileName();
    if (name.isEmpty())
        name = QDir::toNativeSeparators(folder); // the root of the file system
    return std::string(unsavedEdits ? "*" : "") + codepage::Ansi(u8"Codalune — ") +
           codepage::FromQString(name);
}

void UpdateWindowTitle(bool recordChanged) {
    auto* editor = qobject_cast<editor::RichEdit*>(tk::GadgetID(NoteEditor));
    const quint64 revision = editor ? editor->Revision() : 0;
    ProgramState& state = State();
    if (!recordChanged && revision == state.titleRevision)
        return;
    state.titleRevision = revision;
    std::string title = MainWindowTitle(HasUnsavedEdits());
    if (title == state.title)
        return;
    state.title = std::move(title);
    tk::SetWindowTitle(MainWindow, state.title);
}

bool CloseMainWindow() {
    if (!SettleUnsavedEdits())
        return false;
    settings::SetMainWindowGeometry(tk::WindowGeometry(MainWindow));
    settings::SetListSplit(State().listSplit);
    tk::CloseWindow(MainWindow);
    return true;
}

bool HandleEvent(int event) {
    if (event == tk::WM_RBUTTONUP) {
        editor::ShowEditorMenu(kEditorMenu);
        ShowRecordMenu();
    }
    State().eventWindow = tk::EventWindow();
    // After every event of every kind and window, before the event's own action.
    {
        const FindBarKeeper keep;
        editor::RunHighlightCycle(NoteEditor);
    }
    bool goOn = true;
    bool recordChanged = false;
    switch (event) {
    // Text an action puts into NoteEditor raises an event of the editor's own, so the cycle
    // of the very next iteration colours it.
    case tk::kEventGadget: {
        const int gadget = tk::EventGadget();
        // A record whose body file cannot be opened ends the program after its message.
        goOn = DispatchGadget(gadget);
        recordChanged = ChangesTheRecord(gadget);
        break;
    }
    case tk::kEventMenu: {
        // The menu bar's items and EditorMenu's are told apart by their numbers.
        const int item = tk::EventMenu();
        if (IsMenuBarItem(item)) {
            goOn = RunMenuBarItem(item);
            recordChanged = true;
        } else if (DispatchRecordMenu(item)) {
            recordChanged = true;
        } else {
            editor::RunEditorCommand(NoteEditor, item);
        }
        break;
    }
    case tk::kEventSizeWindow:
        if (State().eventWindow == MainWindow)
            PlaceGadgets(tk::WindowClientWidth(MainWindow), tk::WindowClientHeight(MainWindow));
        break;
    // Another program changed the notebook's files; after the cycle, like any action.
    case tk::kEventFileChanged:
        HandleOutsideChange();
        break;
    case tk::kEventCloseWindow:
        if (State().eventWindow == MainWindow)
            goOn = !CloseMainWindow(); // edits that could not be saved keep it open
        else
            tk::CloseWindow(State().eventWindow);
        break;
    default:
        break;
    }
    if (goOn) {
        FollowUnsavedEdits();
        UpdateWindowTitle(recordChanged);
    }
    return goOn;
}

void RunMainLoop() {
    while (HandleEvent(tk::WaitWindowEvent())) {
    }
}

void Shutdown() {
    StopNotebookSearch();
    FreeTiledBackgrounds();
    tk::CloseAllWindows();
    tk::FreeAllImages();
    tk::FreeAllFonts();
    tk::EndToolkit();
}

int StartUp(int& argc, char** argv) {
    // Read before the toolkit starts: --help, --version and a wrong argument need no display.
    i18n::UseLanguage(QLocale::system()); // for the answers on the terminal
    const CommandLine line = ParseCommandLine(argc, argv);
    if (const std::optional<int> exitCode = AnswerWithoutWindow(line, std::cout, std::cerr))
        return *exitCode;
    static ToolkitArguments toolkitArguments(argc > 0 ? argv[0] : nullptr, line);
    tk::InitToolkit(toolkitArguments.argc(), toolkitArguments.argv());
    i18n::UseLanguage(QLocale::system()); // again, now that Qt's own texts can follow
    settings::UseUserSettings();
    WatchForSessionEnd();
    const StartOutcome outcome = OpenNotebookAtStart(FolderArgument(line), DesktopPrompts());
    if (outcome != StartOutcome::Opened) {
        Shutdown();
        return outcome == StartOutcome::Quit ? 0 : 1;
    }
    // The notebook by its absolute folder, which StartUp has entered.
    ResetProgram(QFile::encodeName(WorkingFolder()).toStdString());
    if (!AwaitNotebook(CurrentNotebook(), GiveUp::Quit)) {
        Shutdown();
        return 0;
    }
    BuildMainWindow();
    StartNotebookSearch();
    ReportNotebookAtStart();
    RunMainLoop();
    Shutdown();
    return 0;
}

} // namespace app
