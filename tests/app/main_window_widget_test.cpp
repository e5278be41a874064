// MainWindow as the user meets it, on the offscreen platform: the window at its smallest size
// and every gadget where it belongs with its text shown whole, the gadgets following a larger
// window, the close rule with a second window open,
// the font switch (which keeps the keyword colours), and the dispatch rows that need no
// notebook: FontToggle, CommunityLink and the events GroupCombo raises.
//
// The program runs in an empty temporary directory, so it finds no notebook and writes nothing
// anywhere else.

#include "app/main_window.h"
#include "app/menu_bar.h"
#include "app/program_state.h"
#include "base/codepage.h"
#include "editor/editor_primitives.h"
#include "editor/rich_edit.h"
#include "session/settings.h"
#include "support/languages.h"
#include "support/notebook_fixture.h"
#include "support/rich_edit_probe.h"
#include "toolkit/toolkit_testing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

using codepage::Ansi;

namespace {

constexpr base::Colour kRed = base::Rgb(255, 0, 0);

struct Seen {
    int code = 0;
    int window = -1;
    int gadget = -1;
    tk::GadgetEventType type = tk::GadgetEventType::Change;
};

// Lets Qt deliver what is pending, then takes every queued toolkit event without acting on it.
QList<Seen> TakeAll() {
    QCoreApplication::processEvents();
    QList<Seen> seen;
    while (tk::EventPending()) {
        const int code = tk::WaitWindowEvent();
        seen.append({code, tk::EventWindow(), tk::EventGadget(), tk::EventType()});
    }
    return seen;
}

// Runs the loop's iterations over what is queued until an event of `code` (and, for gadget
// events, of `gadget`) has been handled; answers HandleEvent's result for that one.
bool HandleUntil(int code, int gadget = -1, bool* found = nullptr) {
    QCoreApplication::processEvents();
    while (tk::EventPending()) {
        const int event = tk::WaitWindowEvent();
        const bool match = event == code && (gadget < 0 || tk::EventGadget() == gadget);
        const bool goOn = app::HandleEvent(event);
        if (match) {
            if (found)
                *found = true;
            return goOn;
        }
        if (!goOn)
            break;
    }
    if (found)
        *found = false;
    return true;
}

QString U(const char8_t* utf8) {
    return QString::fromUtf8(utf8);
}

int BarHeight() {
    QWidget* bar = tk::MenuID(app::MainMenuBar);
    return bar ? bar->height() : 0;
}

// The status line under the client area (the caret's line and column).
int StatusHeight() {
    auto* status = tk::WindowID(app::MainWindow)->findChild<QStatusBar*>();
    return status ? status->height() : 0;
}

editor::RichEdit* Editor() {
    return qobject_cast<editor::RichEdit*>(tk::GadgetID(app::NoteEditor));
}

int RedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 180 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
        }
    return n;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

public slots:
    // QDesktopServices hands the web addresses here instead of to the desktop.
    void openUrl(const QUrl& url) { m_opened.append(url); }

private:
    fixture::WorkingDir m_notebook;
    QList<QUrl> m_opened;
    QStringList m_boxes;

    // MainWindow built anew in another language (init() built it in Russian).
    void RebuildIn(const QLocale& language) {
        if (language.language() == QLocale::Russian)
            return;
        app::Shutdown();
        TakeAll();
        languages::Use(language);
        app::ResetProgram(QFile::encodeName(m_notebook.path()).toStdString());
        app::BuildMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(tk::WindowID(app::MainWindow)));
        TakeAll();
    }

private slots:
    void initTestCase() {
        m_notebook.Enter();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
        // A message box would wait for a user who is not there; none is expected here.
        tk::SetMessageBoxHook([this](std::string_view, std::string_view text, int) {
            m_boxes.append(codepage::ToQString(text));
            return tk::IDNO;
        });
    }
    void cleanupTestCase() {
        tk::SetMessageBoxHook({});
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        m_notebook.Leave();
    }

    void init() {
        m_opened.clear();
        m_boxes.clear();
        app::ResetProgram(QFile::encodeName(m_notebook.path()).toStdString());
        app::BuildMainWindow();
        QWidget* window = tk::WindowID(app::MainWindow);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        TakeAll();
    }
    void cleanup() {
        app::Shutdown();
        TakeAll();
        languages::Use(languages::Russian());
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(QLatin1Char('\n'))));
    }

    // The client area starts at 940 x 645 between the menu bar and the status line, which is
    // also its smallest size; the window can be made larger and maximised.
    void mainWindowStartsAtItsSmallestSize() {
        QWidget* w = tk::WindowID(app::MainWindow);
        const int bar = BarHeight();
        QVERIFY(bar > 10);
        // As tall as the bar: the X sessions find the client area from the frame's height.
        const int status = StatusHeight();
        QCOMPARE(status, bar);
        QCOMPARE(tk::WindowClientWidth(app::MainWindow), 940);
        QCOMPARE(tk::WindowClientHeight(app::MainWindow), 645);
        QCOMPARE(w->size(), QSize(940, 645 + bar + status));
        QCOMPARE(w->windowTitle(), U(u8"Codalune — ") + QFileInfo(QDir::currentPath()).fileName());
        QVERIFY(w->isVisible());
        QVERIFY(!w->parentWidget());
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->minimumSize(), QSize(940, 645 + bar + status));
        w->resize(1200, 800);
        QCOMPARE(w->size(), QSize(1200, 800));
        w->resize(900, 600);
        QCOMPARE(w->size(), QSize(940, 645 + bar + status));

        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);

        // Centred on the screen; the frame, which the window system adds around the client
        // area once the window may be resized, may shift it by its own width, and the menu bar
        // and the status line, which come after the window was centred, move its middle down
        // by half of each.
        const QRect area = w->screen()->availableGeometry();
        const QPoint offset = w->frameGeometry().center() - area.center();
        const int frame = std::max(w->geometry().left() - w->frameGeometry().left(),
                                   w->geometry().top() - w->frameGeometry().top());
        // Each bar that comes after the window is shown resizes it once more, and each resize
        // of a framed window may shift it by the frame's width.
        QVERIFY2(std::abs(offset.x()) <= 3 * frame + 1 &&
                     std::abs(offset.y()) <= 2 * frame + bar / 2 + status / 2 + 1,
                 qPrintable(QStringLiteral("%1, %2 off centre").arg(offset.x()).arg(offset.y())));
    }

    void gadgetLayout_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");

        // The image gadgets take the size of the image they show.
        QTest::newRow("15 BannerImage") << 15 << QRect(380, 5, 390, 40) << QString();
        QTest::newRow("12 FolderImage") << 12 << QRect(845, 5, 80, 80) << QString();
        QTest::newRow("0 GroupCombo") << 0 << QRect(5, 10, 275, 20) << QString();
        QTest::newRow("10 DeleteButton")
            << 10 << QRect(340, 610, 130, 20) << QStringLiteral("Удалить запись");
        QTest::newRow("9 NewButton")
            << 9 << QRect(540, 610, 130, 20) << QStringLiteral("Новая запись");
        QTest::newRow("8 SaveButton")
            << 8 << QRect(740, 610, 130, 20) << QStringLiteral("Сохранить изменения");
        QTest::newRow("1 RecordList") << 1 << QRect(5, 35, 275, 585) << QString();
        QTest::newRow("3 NameLabel") << 3 << QRect(290, 56, 60, 15) << QStringLiteral("Имя темы :");
        QTest::newRow("4 BodyLabel") << 4 << QRect(290, 77, 60, 15) << QStringLiteral("Описание :");
        QTest::newRow("5 NoteEditor") << 5 << QRect(285, 95, 650, 500) << QString();
        QTest::newRow("18 FontToggle") << 18 << QRect(290, 33, 40, 20) << QStringLiteral("Max");
        QTest::newRow("19 CommunityLink")
            << 19 << QRect(50, 625, 100, 15) << QString::fromLatin1(app::kCommunityLinkText);
        QTest::newRow("20 AboutLink") << 20 << QRect(925, 5, 10, 15) << QStringLiteral("?");
        QTest::newRow("6 NameField")
            << 6 << QRect(360, 54, 470, 20) << QStringLiteral("Имя отсутствует");
    }

    void gadgetLayout() {
        QFETCH(int, number);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        if (!tk::IsGadget(number) && (number == app::BannerImage || number == app::FolderImage))
            QSKIP("the image gadgets are not built yet");
        QWidget* gadget = tk::GadgetID(number);
        QVERIFY(gadget);
        QCOMPARE(tk::WindowNumberOf(gadget), int(app::MainWindow));
        QCOMPARE(gadget->geometry(), geometry);
        // Client coordinates: below the menu bar.
        QCOMPARE(gadget->mapTo(tk::WindowID(app::MainWindow), QPoint(0, 0)),
                 geometry.topLeft() + QPoint(0, BarHeight()));
        QVERIFY(gadget->isVisible());
        QCOMPARE(codepage::ToQString(tk::GetGadgetText(number)), text);
    }

    // The user (or the window manager) gives the window another size: RecordList grows in
    // height, NoteEditor both ways, the buttons keep their distance from the bottom and right
    // edges, "?" from the right edge and CommunityLink from the bottom; the rest stay. No gadget
    // overlaps another, none leaves the client area, none becomes smaller than it started.
    // Dragging the bar between the list and the editor widens one and narrows the other, the
    // list never below 100 pixels nor into "Удалить запись"; the split is remembered.
    void gadgetsFollowTheWindowsSize_data() {
        QTest::addColumn<QSize>("asked");  // client area asked for
        QTest::addColumn<QSize>("client"); // what it became
        QTest::addColumn<int>("drag");     // the bar dragged by, in pixels
        QTest::addColumn<int>("split");    // how far it moved
        QTest::newRow("larger") << QSize(1200, 800) << QSize(1200, 800) << 0 << 0;
        QTest::newRow("only wider") << QSize(1100, 645) << QSize(1100, 645) << 0 << 0;
        QTest::newRow("only higher") << QSize(940, 900) << QSize(940, 900) << 0 << 0;
        QTest::newRow("as large as the screen") << QSize(1280, 1000) << QSize(1280, 1000) << 0 << 0;
        QTest::newRow("below the smallest size") << QSize(700, 500) << QSize(940, 645) << 0 << 0;
        QTest::newRow("larger, the list widened")
            << QSize(1200, 800) << QSize(1200, 800) << 150 << 150;
        QTest::newRow("smallest, the list up to the button")
            << QSize(940, 645) << QSize(940, 645) << 200 << 55;
        QTest::newRow("smallest, the editor widened")
            << QSize(940, 645) << QSize(940, 645) << -100 << -100;
        QTest::newRow("smallest, the list at its narrowest")
            << QSize(940, 645) << QSize(940, 645) << -400 << -125;
    }
    void gadgetsFollowTheWindowsSize() {
        QFETCH(QSize, asked);
        QFETCH(QSize, client);
        QFETCH(int, drag);
        QFETCH(int, split);
        QWidget* w = tk::WindowID(app::MainWindow);
        const int bar = BarHeight() + StatusHeight();
        // Larger first, so that every row is a change the program has to follow.
        w->resize(1250, 950 + bar);
        fixture::Drain();
        w->resize(asked.width(), asked.height() + bar);
        fixture::Drain();
        QCOMPARE(
            QSize(tk::WindowClientWidth(app::MainWindow), tk::WindowClientHeight(app::MainWindow)),
            client);
        if (drag != 0) {
            QWidget* splitter = tk::GadgetID(app::ListSplitter);
            QVERIFY(splitter);
            QCOMPARE(splitter->cursor().shape(), Qt::SplitHCursor);
            QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(2, 100));
            QTest::mouseMove(splitter, QPoint(2 + drag / 2, 100));
            QTest::mouseMove(splitter, QPoint(2 + drag, 100));
            QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(2 + drag, 100));
            fixture::Drain();
        }
        const int dx = client.width() - 940;
        const int dy = client.height() - 645;
        const int s = split;
        const QList<std::pair<int, QRect>> expected = {
            {app::BannerImage, QRect(380 + s, 5, 390, 40)},
            {app::FolderImage, QRect(845 + dx, 5, 80, 80)},
            {app::GroupCombo, QRect(5, 10, 275 + s, 20)},
            {app::ListSplitter, QRect(280 + s, 35, 5, 585 + dy)},
            {app::DeleteButton, QRect(340 + dx, 610 + dy, 130, 20)},
            {app::NewButton, QRect(540 + dx, 610 + dy, 130, 20)},
            {app::SaveButton, QRect(740 + dx, 610 + dy, 130, 20)},
            {app::RecordList, QRect(5, 35, 275 + s, 585 + dy)},
            {app::NameLabel, QRect(290 + s, 56, 60, 15)},
            {app::BodyLabel, QRect(290 + s, 77, 60, 15)},
            {app::NoteEditor, QRect(285 + s, 95, 650 + dx - s, 500 + dy)},
            {app::FontToggle, QRect(290 + s, 33, 40, 20)},
            {app::CommunityLink, QRect(50, 625 + dy, 100, 15)},
            {app::AboutLink, QRect(925 + dx, 5, 10, 15)},
            {app::NameField, QRect(360 + s, 54, 470 + dx - s, 20)},
        };
        const QRect area(0, 0, client.width(), client.height());
        for (const auto& [number, rect] : expected) {
            QWidget* gadget = tk::GadgetID(number);
            QVERIFY(gadget);
            QCOMPARE(gadget->geometry(), rect);
            QVERIFY2(area.contains(rect), qPrintable(QString::number(number)));
            QVERIFY(gadget->isVisible());
        }
        for (qsizetype i = 0; i < expected.size(); ++i)
            for (qsizetype j = i + 1; j < expected.size(); ++j)
                QVERIFY2(!expected[i].second.intersects(expected[j].second),
                         qPrintable(QStringLiteral("gadgets %1 and %2 overlap")
                                        .arg(expected[i].first)
                                        .arg(expected[j].first)));
        // RecordList's only column still fills it.
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QCOMPARE(list->horizontalHeader()->sectionSize(0), list->viewport()->width());
        if (drag == 0)
            return;
        // Remembered: the next start shows the same split.
        QTemporaryDir settingsFolder;
        app::settings::UseSettingsFile(settingsFolder.filePath(QStringLiteral("settings.ini")));
        QVERIFY(app::CloseMainWindow());
        QCOMPARE(app::settings::ListSplit(), split);
        app::BuildMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(tk::WindowID(app::MainWindow)));
        fixture::Drain();
        QCOMPARE(tk::GadgetID(app::RecordList)->width(), 275 + split);
        app::settings::CloseSettings();
    }

    void recordListColumnFillsTheList() {
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QVERIFY(list);
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Темы:"));
        QVERIFY(list->horizontalHeader()->isVisible());
        QCOMPARE(list->horizontalHeader()->sectionSize(0), list->viewport()->width());
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    }

    void noteEditorTakesTabAndEnterAsText() {
        editor::RichEdit* editor = Editor();
        QVERIFY(editor);
        QCOMPARE(editor::RichEditProbe::View(editor)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QVERIFY(!editor::RichEditProbe::View(editor)->tabChangesFocus());
        QVERIFY(editor->IsReadOnly()); // no record open yet: it takes no text
        tk::SetGadgetReadOnly(app::NoteEditor, false);
        QWidget* window = tk::WindowID(app::MainWindow);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        tk::SetActiveGadget(app::NoteEditor);
        QVERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClick(editor, Qt::Key_A);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_B);
        QVERIFY(editor->hasFocus());
        // Enter keeps the indentation of the line it ends.
        QCOMPARE(tk::GetGadgetText(app::NoteEditor), std::string("\ta\r\n\tb"));
        TakeAll();
    }

    void fontToggleStartsUncheckedWithCourier() {
        auto* box = qobject_cast<QCheckBox*>(tk::GadgetID(app::FontToggle));
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        QCOMPARE(tk::GetGadgetState(app::FontToggle), 0);
        QCOMPARE(app::FontToggleState(), 0);
        const QFont font = Editor()->font();
        QCOMPARE(font.family(), QStringLiteral("Courier"));
        // 10 points at the screen's resolution.
        const double dpi = tk::WindowID(app::MainWindow)->screen()->logicalDotsPerInchY();
        QCOMPARE(font.pixelSize(), int(std::lround(10 * dpi / 72.0)));
        QVERIFY(!font.bold());
        QVERIFY(!font.italic());
        QVERIFY(!font.underline());
        QVERIFY(!font.strikeOut());
    }

    void groupComboClosedBoxIsTwentyPixelsHigh() {
        auto* combo = qobject_cast<QComboBox*>(tk::GadgetID(app::GroupCombo));
        QVERIFY(combo);
        QVERIFY(!combo->isEditable());
        for (int i = 0; i < 40; ++i)
            tk::AddGadgetItem(app::GroupCombo, -1, Ansi(u8"Группа ") + std::to_string(i));
        QCoreApplication::processEvents();
        QCOMPARE(combo->height(), 20);
        QCOMPARE(combo->geometry(), QRect(5, 10, 275, 20));
        // Entries stay in the order added, not sorted.
        QCOMPARE(tk::GetGadgetItemText(app::GroupCombo, 2), Ansi(u8"Группа 2"));
        QCOMPARE(tk::GetGadgetItemText(app::GroupCombo, 10), Ansi(u8"Группа 10"));
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        QVERIFY(popup->isVisible());
        QVERIFY2(popup->height() <= 350, qPrintable(QString::number(popup->height())));
        combo->hidePopup();
        QCOMPARE(combo->height(), 20);
    }

    // MainWindow's and EditorMenu's texts in the language of the row.
    void textsInBothLanguages_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QStringList>("gadgets"); // DeleteButton, NewButton, SaveButton,
                                                  // NameLabel, BodyLabel, FontToggle, NameField
        QTest::addColumn<QString>("listTitle");
        QTest::addColumn<QStringList>("menu");
        QTest::newRow("ru")
            << languages::Russian()
            << QStringList{QStringLiteral("Удалить запись"),      QStringLiteral("Новая запись"),
                           QStringLiteral("Сохранить изменения"), QStringLiteral("Имя темы :"),
                           QStringLiteral("Описание :"),          QStringLiteral("Max"),
                           QStringLiteral("Имя отсутствует")}
            << QStringLiteral("Темы:")
            << QStringList{QStringLiteral("Отменить"),   QStringLiteral("Повторить"),
                           QStringLiteral("-"),          QStringLiteral("Вырезать"),
                           QStringLiteral("Копировать"), QStringLiteral("Вставить"),
                           QStringLiteral("-"),          QStringLiteral("Выделить всё")};
        QTest::newRow("en") << languages::English() << QStringList{QStringLiteral("Delete record"),
                                                                   QStringLiteral("New record"),
                                                                   QStringLiteral("Save changes"),
                                                                   QStringLiteral("Name:"),
                                                                   QStringLiteral("Text:"),
                                                                   QStringLiteral("Max"),
                                                                   QStringLiteral("No record open")}
                            << QStringLiteral("Records:")
                            << QStringList{QStringLiteral("Undo"), QStringLiteral("Redo"),
                                           QStringLiteral("-"),    QStringLiteral("Cut"),
                                           QStringLiteral("Copy"), QStringLiteral("Paste"),
                                           QStringLiteral("-"),    QStringLiteral("Select all")};
    }

    // The menu bar's titles and the first menu's items, in each language.
    void menuBarInBothLanguages_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("exitAndSave");
        QTest::newRow("ru") << languages::Russian()
                            << QStringList{U(u8"Записная &книжка"), U(u8"&Запись"), U(u8"&Группа"),
                                           U(u8"&Правка"),          U(u8"П&оиск"),  U(u8"&Вид"),
                                           U(u8"&Справка")}
                            << QStringList{U(u8"&Выход"), U(u8"&Сохранить")};
        QTest::newRow("en") << languages::English()
                            << QStringList{QStringLiteral("&Notebook"), QStringLiteral("&Record"),
                                           QStringLiteral("&Group"),    QStringLiteral("&Edit"),
                                           QStringLiteral("&Search"),   QStringLiteral("&View"),
                                           QStringLiteral("&Help")}
                            << QStringList{QStringLiteral("E&xit"), QStringLiteral("&Save")};
    }
    void menuBarInBothLanguages() {
        QFETCH(QLocale, language);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, exitAndSave);
        RebuildIn(language);
        QStringList shown;
        for (QAction* a : tk::MenuID(app::MainMenuBar)->actions())
            shown << a->text();
        QCOMPARE(shown, titles);
        QCOMPARE((QStringList{tk::MenuItemID(app::MainMenuBar, app::ExitItem)->text(),
                              tk::MenuItemID(app::MainMenuBar, app::SaveRecordItem)->text()}),
                 exitAndSave);
    }

    void textsInBothLanguages() {
        QFETCH(QLocale, language);
        QFETCH(QStringList, gadgets);
        QFETCH(QString, listTitle);
        QFETCH(QStringList, menu);
        RebuildIn(language);
        QStringList shown;
        for (int number : {10, 9, 8, 3, 4, 18, 6})
            shown << codepage::ToQString(tk::GetGadgetText(number));
        QCOMPARE(shown, gadgets);
        auto* list = qobject_cast<QTableWidget*>(tk::GadgetID(app::RecordList));
        QVERIFY(list);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), listTitle);
        QVERIFY(tk::WindowID(app::MainWindow)->windowTitle().startsWith(U(u8"Codalune — ")));
        QStringList entries;
        auto* popup = qobject_cast<QMenu*>(tk::MenuID(app::EditorMenu));
        QVERIFY(popup);
        for (QAction* a : popup->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(entries, menu);
    }

    void textsFitTheirGadgets_data() {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<int>("number");
        const std::pair<const char*, int> gadgets[] = {
            {"10 DeleteButton", 10},  {"9 NewButton", 9},   {"8 SaveButton", 8},
            {"3 NameLabel", 3},       {"4 BodyLabel", 4},   {"18 FontToggle", 18},
            {"19 CommunityLink", 19}, {"20 AboutLink", 20}, {"6 NameField", 6},
        };
        for (const auto& [name, number] : gadgets) {
            QTest::addRow("ru: %s", name) << languages::Russian() << number;
            QTest::addRow("en: %s", name) << languages::English() << number;
        }
    }

    // The text is shown whole when the room the style gives it, inside frames, margins and
    // the check box's indicator, holds the text's advance and height at the gadget's own font.
    void textsFitTheirGadgets() {
        QFETCH(QLocale, language);
        QFETCH(int, number);
        RebuildIn(language);
        QWidget* gadget = tk::GadgetID(number);
        QVERIFY(gadget);
        const QString text = codepage::ToQString(tk::GetGadgetText(number));
        QVERIFY(!text.isEmpty());
        const QFontMetrics fm(gadget->font());
        const int advance = fm.horizontalAdvance(text);
        QStyle* style = gadget->style();
        QRect room;
        if (auto* button = qobject_cast<QPushButton*>(gadget)) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = text;
            if (button->autoDefault())
                opt.features |= QStyleOptionButton::AutoDefaultButton;
            room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
            const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
            room.adjust(margin / 2, 0, -(margin / 2), 0);
        } else if (auto* box = qobject_cast<QCheckBox*>(gadget)) {
            QStyleOptionButton opt;
            opt.initFrom(box);
            opt.text = text;
            // The indicator and the spacing after it come first; the text has the rest.
            const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, box);
            QVERIFY(box->rect().contains(indicator));
            const int left = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, box).left();
            room = QRect(left, 0, box->width() - left, box->height());
        } else if (auto* field = qobject_cast<QLineEdit*>(gadget)) {
            room = field->rect().adjusted(4, 2, -4, -2); // frame and the field's own margins
        } else if (auto* label = qobject_cast<QLabel*>(gadget)) {
            room = label->contentsRect();
        } else {
            room = gadget->rect(); // a hyperlink draws its text at its top left
        }
        room = room.intersected(gadget->rect());
        QVERIFY2(advance <= room.width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                         .arg(text)
                                                         .arg(advance)
                                                         .arg(room.width())));
        QVERIFY2(fm.height() <= room.height(),
                 qPrintable(QStringLiteral("\"%1\" is %2 px high, has %3")
                                .arg(text)
                                .arg(fm.height())
                                .arg(room.height())));
    }

    void closeRuleWithASecondWindowOpen() {
        QWidget* second = tk::OpenWindow(app::NewRecordWindow, 0, 0, 300, 120, "Second");
        tk::StringGadget(app::NewNameField, 10, 10, 200, 20, "");
        QVERIFY(QTest::qWaitForWindowExposed(second));
        TakeAll();

        // A close request for the second window closes it alone; the loop goes on.
        second->close();
        QVERIFY(tk::IsWindow(app::NewRecordWindow));
        bool found = false;
        QVERIFY(HandleUntil(tk::kEventCloseWindow, -1, &found));
        QVERIFY(found);
        QCOMPARE(tk::EventWindow(), int(app::NewRecordWindow));
        QVERIFY(!tk::IsWindow(app::NewRecordWindow));
        QVERIFY(!tk::IsGadget(app::NewNameField));
        QVERIFY(tk::IsWindow(app::MainWindow));
        QVERIFY(tk::IsGadget(app::NoteEditor));

        // MainWindow's close request ends the loop while the second window is open, and leaves
        // that window to Shutdown.
        second = tk::OpenWindow(app::NewRecordWindow, 0, 0, 300, 120, "Second");
        QVERIFY(QTest::qWaitForWindowExposed(second));
        TakeAll();
        tk::WindowID(app::MainWindow)->close();
        QVERIFY(!HandleUntil(tk::kEventCloseWindow, -1, &found));
        QVERIFY(found);
        QCOMPARE(tk::EventWindow(), int(app::MainWindow));
        QVERIFY(!tk::IsWindow(app::MainWindow));
        QVERIFY(!tk::IsGadget(app::NoteEditor));
        QVERIFY(tk::IsWindow(app::NewRecordWindow));
        app::Shutdown();
        QVERIFY(!tk::IsWindow(app::NewRecordWindow));
    }

    void textAnActionPutsIsColouredWithoutFurtherInput() {
        editor::RichEdit* editor = Editor();
        TakeAll();
        // What OpenRecord does; then only what is queued already, no input from the user.
        tk::SetGadgetText(app::NoteEditor, "If a = 1");
        HandleUntil(-1);
        QCOMPARE(editor->ColourAt(0, 0), base::Rgb(62, 118, 56));
        QCOMPARE(editor->ColourAt(0, 7), base::Rgb(0, 0, 255));
    }

    void fontToggleAlternatesAndKeepsTheColours() {
        editor::RichEdit* editor = Editor();
        tk::SetGadgetText(app::NoteEditor, "If a = 1\r\n  zzz qqq\r\nEndIf");
        // One iteration, so that whatever colours the loop gives new text are in place.
        tk::PostMessageEvent(app::MainWindow, tk::WM_MOUSEMOVE);
        HandleUntil(tk::WM_MOUSEMOVE);
        editor::SelectRange(app::NoteEditor, 1, 3, 1, -1); // "zzz qqq"
        editor::ColourSelection(app::NoteEditor, kRed);
        editor::SelectRange(app::NoteEditor, 0, 0, 0, 0);
        QCOMPARE(editor->ColourAt(1, 2), kRed);
        std::vector<std::vector<base::Colour>> colours;
        for (int line = 0; line < 3; ++line)
            colours.push_back(editor->LineColours(line));
        const std::string text = tk::GetGadgetText(app::NoteEditor);

        QWidget* window = tk::WindowID(app::MainWindow);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* box = qobject_cast<QCheckBox*>(tk::GadgetID(app::FontToggle));
        TakeAll();

        const struct {
            bool checked;
            const char* face;
        } steps[] = {{true, "Courier New"}, {false, "Courier"}, {true, "Courier New"}};
        for (const auto& step : steps) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, 10));
            bool found = false;
            QVERIFY(HandleUntil(tk::kEventGadget, app::FontToggle, &found));
            QVERIFY(found);
            QCOMPARE(box->isChecked(), step.checked);
            QCOMPARE(app::FontToggleState(), step.checked ? 1 : 0);
            QCOMPARE(editor->font().family(), QString::fromLatin1(step.face));
            QCOMPARE(editor->font().pixelSize(), tk::FontID(app::EditorFont)->pixelSize());

            // The colours stay: in the control, in what it draws, and on the screen.
            QCOMPARE(tk::GetGadgetText(app::NoteEditor), text);
            QCOMPARE(editor->ColourAt(1, 2), kRed);
            QCOMPARE(editor->ColourAt(1, 8), kRed);
            for (int line = 0; line < 3; ++line)
                QVERIFY(editor->LineColours(line) == colours[size_t(line)]);
            QVERIFY(!editor::RichEditProbe::Document(editor)
                         ->findBlock(
                             editor::RichEditProbe::DocumentPosition(editor, editor->LineIndex(1)))
                         .layout()
                         ->formats()
                         .isEmpty());
            QVERIFY(RedPixels(editor::RichEditProbe::Viewport(editor)->grab().toImage()) > 10);
        }
    }

    void communityLinkOpensTheCommunityAddress() {
        QWidget* link = tk::GadgetID(app::CommunityLink);
        QVERIFY(link);
        // Pressed on the link and released elsewhere: nothing opens.
        QTest::mousePress(link, Qt::LeftButton, {}, QPoint(10, 7));
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(10, 40));
        bool found = true;
        HandleUntil(tk::kEventGadget, app::CommunityLink, &found);
        QVERIFY(!found);
        QVERIFY(m_opened.isEmpty());

        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(10, 7));
        QVERIFY(HandleUntil(tk::kEventGadget, app::CommunityLink, &found));
        QVERIFY(found);
        TakeAll();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QString::fromLatin1(app::kCommunityAddress))});
        // The link shows the address it opens.
        QCOMPARE(m_opened.first().host(),
                 codepage::ToQString(tk::GetGadgetText(app::CommunityLink)));
    }

    void groupComboRaisesNoEventOnFocus() {
        auto* combo = qobject_cast<QComboBox*>(tk::GadgetID(app::GroupCombo));
        QVERIFY(combo);
        tk::AddGadgetItem(app::GroupCombo, -1, Ansi(u8"Первая"));
        tk::AddGadgetItem(app::GroupCombo, -1, Ansi(u8"Вторая"));
        tk::SetGadgetState(app::GroupCombo, 0);
        QWidget* window = tk::WindowID(app::MainWindow);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        tk::SetActiveGadget(app::NoteEditor);
        auto gadgetEvents = [](const QList<Seen>& seen) {
            QList<tk::GadgetEventType> types;
            for (const Seen& s : seen)
                if (s.code == tk::kEventGadget && s.gadget == app::GroupCombo)
                    types.append(s.type);
            return types;
        };
        auto count = [](const QList<Seen>& seen, int code) {
            return int(std::count_if(seen.begin(), seen.end(),
                                     [code](const Seen& s) { return s.code == code; }));
        };
        QVERIFY(gadgetEvents(TakeAll()).isEmpty()); // adding and setting raise nothing

        // Focus comes and goes: the window hears of it, GroupCombo raises nothing.
        tk::SetActiveGadget(app::GroupCombo);
        QVERIFY(combo->hasFocus());
        tk::SetActiveGadget(app::NoteEditor);
        QVERIFY(!combo->hasFocus());
        QList<Seen> seen = TakeAll();
        QVERIFY(count(seen, tk::WM_SETFOCUS) >= 2);
        QVERIFY(count(seen, tk::WM_KILLFOCUS) >= 2);
        QCOMPARE(gadgetEvents(seen), QList<tk::GadgetEventType>{});

        // A choice by keyboard, and the list opening and closing, each raise one.
        tk::SetActiveGadget(app::GroupCombo);
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(tk::GetGadgetState(app::GroupCombo), 1);
        QCOMPARE(gadgetEvents(TakeAll()), QList<tk::GadgetEventType>{tk::GadgetEventType::Change});
        combo->showPopup();
        QCOMPARE(gadgetEvents(TakeAll()),
                 QList<tk::GadgetEventType>{tk::GadgetEventType::ListOpened});
        combo->hidePopup();
        QCOMPARE(gadgetEvents(TakeAll()),
                 QList<tk::GadgetEventType>{tk::GadgetEventType::ListClosed});
    }
};

int main(int argc, char** argv) {
    // The test's own application object outlives every Shutdown of the program it runs.
    QApplication application(argc, argv);
    tk::InitToolkit(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_widget_test.moc"
