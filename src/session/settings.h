#pragma once

// What Codalune remembers between runs: the notebook used last and the few before it, the state
// of the editor's font toggle, and the main window's geometry.
//
// Nothing is read or written until a store is chosen: the program chooses the user's at start;
// code that runs without it (tests that build MainWindow) sees the first run's defaults and
// leaves the user's settings alone. Every change reaches the disk at once.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace app::settings {

inline constexpr int kRecentNotebookCount = 5;

// The user's settings: organisation and application "Codalune" (~/.config/Codalune/Codalune.conf).
void UseUserSettings();
// An INI file of its own (tests).
void UseSettingsFile(const QString& path);
// Back to no store at all.
void CloseSettings();

// The folder of the notebook opened last; empty when none was.
QString LastNotebook();
// The notebooks opened last, most recent first, without duplicates, at most
// kRecentNotebookCount; folders that no longer exist are left out.
QStringList RecentNotebooks();
// A notebook was opened: it becomes the last one and heads the recent list.
void RememberNotebook(const QString& folder);

// 0 ("Courier", also the first run's) or 1 ("Courier New").
int FontToggleState();
void SetFontToggleState(int state);

// How far the user moved the bar between the record list and the editor, in pixels (right is
// more); 0 when never moved.
int ListSplit();
void SetListSplit(int pixels);

// The code editor's choices (each the first run's value when nothing is remembered):
//   line numbers shown (on), full colouring (off), the scheme (light), the zoom in points added
//   to the font of both faces of the font toggle (0, kept within kZoomRange), completion that
//   opens by itself after three letters (off).
enum class Scheme { Light = 0, Dark = 1, System = 2 };
inline constexpr int kZoomRange = 20;
bool LineNumbersShown();
void SetLineNumbersShown(bool on);
bool FullColouring();
void SetFullColouring(bool on);
Scheme EditorScheme();
void SetEditorScheme(Scheme scheme);
int EditorZoom();
void SetEditorZoom(int points);
bool AutoCompletion();
void SetAutoCompletion(bool on);

// What QWidget::saveGeometry gave; empty when nothing is remembered.
QByteArray MainWindowGeometry();
void SetMainWindowGeometry(const QByteArray& geometry);

// The form a folder is remembered and compared in: absolute, clean, symbolic links resolved
// where the folder exists.
QString NormalFolder(const QString& folder);

} // namespace app::settings
