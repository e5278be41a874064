#pragma once

// Every number the program gives the toolkit, in one place: windows, gadgets (one range over
// all windows, the search's own gadget events among them), popup menus and the menu bar, menu
// items (the popups' and the bar's: the loop tells them apart by number alone), images, fonts
// and file watches. Two of one kind with the same number would silently take each other's place
// (a second gadget of a number frees the first): each kind is listed once below, and the lists
// are checked for collisions when this header is compiled and by tests/app/numbers_test.cpp.
//
// Adding a number: one line in its kind's list. A span is a block of numbers that the program
// counts up from its first (the last notebooks' items, the editor's commands in the bar).

#include <cstddef>

namespace app {

// A number or a block of them, by name, for the collision checks.
struct NumberSpan {
    const char* name;
    int first;
    int count = 1;
};

// MAKE(name, number) for each, SPAN(name, first, count) for a block.
#define CODALUNE_WINDOWS(MAKE, SPAN)                                                               \
    MAKE(MainWindow, 0)                                                                            \
    MAKE(NewRecordWindow, 1)                                                                       \
    MAKE(NameWindow, 30)                                                                           \
    MAKE(MoveWindow, 31)                                                                           \
    MAKE(TrashWindow, 32)                                                                          \
    MAKE(VersionsWindow, 33)                                                                       \
    MAKE(AboutWindow, 59)

#define CODALUNE_GADGETS(MAKE, SPAN)                                                               \
    MAKE(GroupCombo, 0)                                                                            \
    MAKE(RecordList, 1)                                                                            \
    MAKE(NameLabel, 3)                                                                             \
    MAKE(BodyLabel, 4)                                                                             \
    MAKE(NoteEditor, 5)                                                                            \
    MAKE(NameField, 6)                                                                             \
    MAKE(NewNameField, 7)                                                                          \
    MAKE(SaveButton, 8)                                                                            \
    MAKE(NewButton, 9)                                                                             \
    MAKE(DeleteButton, 10)                                                                         \
    MAKE(ConfirmButton, 11)                                                                        \
    MAKE(NewRecordCancelButton, 16)                                                                \
    MAKE(FolderImage, 12)                                                                          \
    MAKE(BannerImage, 15)                                                                          \
    MAKE(FontToggle, 18)                                                                           \
    MAKE(CommunityLink, 19)                                                                        \
    MAKE(AboutLink, 20)                                                                            \
    /* the bars below NoteEditor */                                                                \
    MAKE(FindBarGadget, 21)                                                                        \
    MAKE(GoToLineGadget, 22)                                                                       \
    MAKE(ListSplitter, 23) /* the bar between RecordList and NoteEditor */                         \
    /* the search's events, posted as gadget events of numbers no gadget has */                    \
    MAKE(SearchResultEvent, 90) /* a row of the search window was chosen */                        \
    MAKE(SelectMatchEvent, 91)  /* the chosen match is selected, once its record is coloured */    \
    /* AboutWindow */                                                                              \
    MAKE(SiteLabel, 70)                                                                            \
    MAKE(AuthorSiteLink, 71)                                                                       \
    MAKE(VersionLabel, 72)                                                                         \
    MAKE(AuthorLabel, 73)                                                                          \
    MAKE(ProjectLabel, 74)                                                                         \
    MAKE(EditionLabel, 75)                                                                         \
    MAKE(MadeWithLabel, 76)                                                                        \
    MAKE(EnvironmentLink, 77)                                                                      \
    /* the windows of record_manage_actions.h */                                                   \
    MAKE(NameEntryField, 300)                                                                      \
    MAKE(NameConfirmButton, 301)                                                                   \
    MAKE(MoveGroupList, 302)                                                                       \
    MAKE(MoveConfirmButton, 303)                                                                   \
    MAKE(TrashList, 304)                                                                           \
    MAKE(TrashRestoreButton, 305)                                                                  \
    MAKE(TrashEmptyButton, 306)                                                                    \
    MAKE(VersionList, 307)                                                                         \
    MAKE(VersionShownText, 308)                                                                    \
    MAKE(VersionCurrentText, 309)                                                                  \
    MAKE(VersionRestoreButton, 310)                                                                \
    MAKE(VersionShownLabel, 311)                                                                   \
    MAKE(VersionCurrentLabel, 312)                                                                 \
    MAKE(NameCancelButton, 313)                                                                    \
    MAKE(MoveCancelButton, 314)

// Popup menus and the menu bar share one range.
#define CODALUNE_MENUS(MAKE, SPAN)                                                                 \
    MAKE(EditorMenu, 1)                                                                            \
    MAKE(MainMenuBar, 2)                                                                           \
    MAKE(RecordPopupMenu, 41) /* the record menu, over RecordList */

// The items of every menu. EditorMenu's are its EditorCommand numbers (editor/editor_menu.h);
// the bar's are 100 to 199, one block per menu; the record menu's 200 and on.
#define CODALUNE_MENU_ITEMS(MAKE, SPAN)                                                            \
    SPAN(kEditorMenuItems, 1, 6)                                                                   \
    /* Записная книжка */                                                            \
    MAKE(NewNotebookItem, 100)                                                                     \
    MAKE(OpenNotebookItem, 101)                                                                    \
    SPAN(RecentNotebookItem, 102, 5) /* the last notebooks: settings::kRecentNotebookCount */      \
    MAKE(ImportFilesItem, 113)       /* Импорт файлов… */                            \
    MAKE(ImportFolderItem, 114)      /* Импорт папки… */                              \
    MAKE(ExportNotebookItem, 115)    /* Экспорт… */                                       \
    MAKE(PrintItem, 116)             /* Печать… (Ctrl+P) */                                \
    MAKE(ExportPdfItem, 117)         /* Экспорт в PDF… */                                \
    MAKE(ExitItem, 119)                                                                            \
    /* Запись */                                                                             \
    MAKE(NewRecordItem, 120)                                                                       \
    MAKE(SaveRecordItem, 121)                                                                      \
    MAKE(DeleteRecordItem, 122)                                                                    \
    MAKE(RenameRecordItem, 123)   /* Переименовать… (F2) */                         \
    MAKE(MoveRecordItem, 124)     /* Переместить в группу… */                  \
    MAKE(TrashItem, 125)          /* Корзина… */                                          \
    MAKE(RecordVersionsItem, 126) /* Версии… */                                            \
    MAKE(ExportRecordItem, 129)   /* Экспорт… */                                          \
    /* Правка: the editor's six commands at kEditItemBase + their EditorCommand number */    \
    SPAN(kEditItemBase, 130, 7)                                                                    \
    MAKE(FindItem, 150)         /* Найти (Ctrl+F) */                                          \
    MAKE(ReplaceItem, 151)      /* Заменить (Ctrl+H) */                                    \
    MAKE(GoToLineItem, 152)     /* Перейти к строке (Ctrl+G) */                      \
    MAKE(FindNextItem, 153)     /* F3 */                                                           \
    MAKE(FindPreviousItem, 154) /* Shift+F3 */                                                     \
    MAKE(CommentItem, 155)         /* Закомментировать / раскомментировать (Ctrl+/) */ \
    MAKE(MatchingBracketItem, 156) /* К парной скобке (Ctrl+B) */                     \
    MAKE(CompleteItem, 157)        /* Дополнить слово (Ctrl+Space) */                \
    MAKE(CopyHtmlItem, 158)     /* Копировать как HTML */                             \
    MAKE(CopyBbCodeItem, 159)   /* Копировать как BBCode */                           \
    /* Группа */                                                                             \
    MAKE(NewGroupItem, 140)                                                                        \
    MAKE(RenameGroupItem, 141)                                                                     \
    MAKE(DeleteGroupItem, 142)                                                                     \
    MAKE(ExportGroupItem, 149) /* Экспорт… */                                             \
    /* Поиск, Вид, Справка */                                                       \
    MAKE(SearchNotebookItem, 160) /* Ctrl+Shift+F */                                               \
    MAKE(MaxFontItem, 170)                                                                         \
    MAKE(SwitchFocusItem, 171)   /* F6: between the record list and the editor */                  \
    MAKE(NextFieldItem, 172)     /* Ctrl+Tab: the next gadget, also out of the editor */           \
    MAKE(PreviousFieldItem, 173) /* Ctrl+Shift+Tab */                                              \
    MAKE(LineNumbersItem, 174)    /* Номера строк */                                    \
    MAKE(FullColouringItem, 175)  /* Полная раскраска */                            \
    MAKE(SchemeLightItem, 176)    /* Оформление: светлое */                       \
    MAKE(SchemeDarkItem, 177)     /*             тёмное */                                   \
    MAKE(SchemeSystemItem, 178)   /*             как в системе */                       \
    MAKE(ZoomInItem, 179)         /* Ctrl++ */                                                     \
    MAKE(ZoomOutItem, 181)        /* Ctrl+- */                                                     \
    MAKE(ZoomResetItem, 182)      /* Ctrl+0 */                                                     \
    MAKE(AutoCompletionItem, 183) /* Дополнять по трём буквам */              \
    MAKE(FoldItem, 184)           /* Ctrl+Shift+[ */                                               \
    MAKE(FoldAllItem, 185)        /* Ctrl+Alt+[ */                                                 \
    MAKE(UnfoldAllItem, 186)      /* Ctrl+Alt+] */                                                 \
    MAKE(AboutItem, 180)                                                                           \
    /* the record menu */                                                                          \
    MAKE(ListRenameItem, 200)                                                                      \
    MAKE(ListMoveItem, 201)                                                                        \
    MAKE(ListTrashItem, 202)                                                                       \
    MAKE(ListVersionsItem, 203)                                                                    \
    MAKE(ListNewGroupItem, 204)                                                                    \
    MAKE(ListRenameGroupItem, 205)                                                                 \
    MAKE(ListDeleteGroupItem, 206)                                                                 \
    MAKE(ListNewItem, 207)                                                                         \
    MAKE(ListDeleteItem, 208)

#define CODALUNE_IMAGES(MAKE, SPAN)                                                                \
    MAKE(BannerImageNumber, 13)                                                                    \
    MAKE(FolderImageNumber, 14)                                                                    \
    MAKE(AboutImageNumber, 69)

#define CODALUNE_FONTS(MAKE, SPAN)                                                                 \
    MAKE(EditorFont, 17)                                                                           \
    MAKE(EnvironmentLinkFont, 77)

#define CODALUNE_WATCHES(MAKE, SPAN) MAKE(kNotebookWatch, 1)

#define CODALUNE_ENUMERATOR(name, number) name = number,
#define CODALUNE_SPAN_ENUMERATOR(name, first, count) name = first,
#define CODALUNE_ENTRY(name, number) NumberSpan{#name, number},
#define CODALUNE_SPAN_ENTRY(name, first, count) NumberSpan{#name, first, count},
#define CODALUNE_NUMBERS(Kind, LIST)                                                               \
    enum Kind : int { LIST(CODALUNE_ENUMERATOR, CODALUNE_SPAN_ENUMERATOR) };                       \
    inline constexpr NumberSpan k##Kind##s[] = {LIST(CODALUNE_ENTRY, CODALUNE_SPAN_ENTRY)};

CODALUNE_NUMBERS(WindowNumber, CODALUNE_WINDOWS)
CODALUNE_NUMBERS(GadgetNumber, CODALUNE_GADGETS)
CODALUNE_NUMBERS(MenuNumber, CODALUNE_MENUS)
CODALUNE_NUMBERS(MenuItemNumber, CODALUNE_MENU_ITEMS)
CODALUNE_NUMBERS(ImageNumber, CODALUNE_IMAGES)
CODALUNE_NUMBERS(FontNumber, CODALUNE_FONTS)
CODALUNE_NUMBERS(WatchNumber, CODALUNE_WATCHES)

#undef CODALUNE_NUMBERS
#undef CODALUNE_SPAN_ENTRY
#undef CODALUNE_ENTRY
#undef CODALUNE_SPAN_ENUMERATOR
#undef CODALUNE_ENUMERATOR

// The menu bar's block, and the search's events, as the loop tells them apart.
inline constexpr int kFirstMenuBarItem = 100;
inline constexpr int kLastMenuBarItem = 199;
inline constexpr int kFirstSearchEvent = SearchResultEvent;
inline constexpr int kLastSearchEvent = SelectMatchEvent;

// The two spans of one list that share a number, as indices into it; {n, n} when none do.
struct Collision {
    std::size_t first;
    std::size_t second;
};
template <std::size_t N> constexpr Collision FindCollision(const NumberSpan (&spans)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (spans[i].first < spans[j].first + spans[j].count &&
                spans[j].first < spans[i].first + spans[i].count)
                return {i, j};
    return {N, N};
}
// The span of a list that begins at first (a count of 0 when none does).
template <std::size_t N> constexpr NumberSpan SpanAt(const NumberSpan (&spans)[N], int first) {
    for (const NumberSpan& span : spans)
        if (span.first == first)
            return span;
    return {"", first, 0};
}
template <std::size_t N> constexpr bool NoCollision(const NumberSpan (&spans)[N]) {
    return FindCollision(spans).first == N;
}

static_assert(NoCollision(kWindowNumbers), "two windows share a number");
static_assert(NoCollision(kGadgetNumbers), "two gadgets share a number");
static_assert(NoCollision(kMenuNumbers), "two menus share a number");
static_assert(NoCollision(kMenuItemNumbers), "two menu items share a number");
static_assert(NoCollision(kImageNumbers), "two images share a number");
static_assert(NoCollision(kFontNumbers), "two fonts share a number");

} // namespace app
