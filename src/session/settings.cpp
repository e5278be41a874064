/*
 * Holds the program's remembered choices in one process-wide QSettings object, which exists only
 * between a call that chooses a store and CloseSettings. Every getter goes through Read, which
 * gives an invalid QVariant when there is no store, so the getters then fall back to their
 * defaults, while the setters do nothing. Numbers with a limited range are checked on reading, so
 * an edited settings file cannot bring in a value the callers do not expect.
 */
#include "session/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace app::settings {
namespace {

// These keys are the stored format: a value saved under an old key is no longer found once the key
// is changed here.
const QString kLastNotebook = QStringLiteral("notebook/last");
const QString kRecentNotebooks = QStringLiteral("notebook/recent");
const QString kFontToggleState = QStringLiteral("editor/fontToggleState");
const QString kMainWindowGeometry = QStringLiteral("mainWindow/geometry");
const QString kListSplit = QStringLiteral("mainWindow/listSplit");
const QString kLineNumbers = QStringLiteral("editor/lineNumbers");
const QString kFullColouring = QStringLiteral("editor/fullColouring");
const QString kScheme = QStringLiteral("editor/scheme");
const QString kZoom = QStringLiteral("editor/zoom");
const QString kAutoCompletion = QStringLiteral("editor/autoCompletion");

std::unique_ptr<QSettings> g_store;

// The sync puts the value on the disk now instead of when Qt next gets round to it.
void Write(const QString& key, const QVariant& value) {
    if (!g_store)
        return;
    g_store->setValue(key, value);
    g_store->sync();
}

QVariant Read(const QString& key) {
    return g_store ? g_store->value(key) : QVariant();
}

// An invalid value means never stored, which toBool alone would turn into false; a default of true
// needs the two told apart.
bool ReadFlag(const QString& key, bool byDefault) {
    const QVariant value = Read(key);
    return value.isValid() ? value.toBool() : byDefault;
}

// Folders that do not exist now are kept, because RememberNotebook writes this list back and would
// otherwise forget them.
QStringList StoredRecent() {
    QStringList folders;
    for (const QString& folder : Read(kRecentNotebooks).toStringList())
        if (!folder.isEmpty())
            folders.append(folder);
    return folders;
}

} // namespace

void UseUserSettings() {
    g_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                          QStringLiteral("Codalune"), QStringLiteral("Codalune"));
}

void UseSettingsFile(const QString& path) {
    g_store = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void CloseSettings() {
    g_store.reset();
}

// canonicalFilePath is empty for a path that does not exist, so such a folder is only made
// absolute and cleaned: a missing /a/../b becomes /b.
QString NormalFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString LastNotebook() {
    return Read(kLastNotebook).toString();
}

QStringList RecentNotebooks() {
    QStringList shown;
    for (const QString& folder : StoredRecent()) {
        // A folder on a drive that is not mounted now stays remembered for when it is back.
        if (QFileInfo(folder).isDir() && !shown.contains(folder))
            shown.append(folder);
        if (shown.size() == kRecentNotebookCount)
            break;
    }
    return shown;
}

// Normalising first lets a link and its target share one entry. With A B C D E stored, remembering
// C gives C A B D E, and remembering F gives F A B C D.
void RememberNotebook(const QString& folder) {
    const QString normal = NormalFolder(folder);
    QStringList recent = StoredRecent();
    recent.removeAll(normal);
    recent.prepend(normal);
    while (recent.size() > kRecentNotebookCount)
        recent.removeLast();
    if (!g_store)
        return;
    g_store->setValue(kLastNotebook, normal);
    g_store->setValue(kRecentNotebooks, recent);
    g_store->sync();
}

int FontToggleState() {
    return Read(kFontToggleState).toInt() == 1 ? 1 : 0;
}

void SetFontToggleState(int state) {
    Write(kFontToggleState, state == 1 ? 1 : 0);
}

int ListSplit() {
    return Read(kListSplit).toInt();
}

void SetListSplit(int pixels) {
    Write(kListSplit, pixels);
}

bool LineNumbersShown() {
    return ReadFlag(kLineNumbers, true);
}

void SetLineNumbersShown(bool on) {
    Write(kLineNumbers, on);
}

bool FullColouring() {
    return ReadFlag(kFullColouring, false);
}

void SetFullColouring(bool on) {
    Write(kFullColouring, on);
}

Scheme EditorScheme() {
    // A missing value reads as 0, which is Light, and so does an unknown number such as 7.
    const int stored = Read(kScheme).toInt();
    return stored == int(Scheme::Dark) || stored == int(Scheme::System) ? Scheme(stored)
                                                                        : Scheme::Light;
}

void SetEditorScheme(Scheme scheme) {
    Write(kScheme, int(scheme));
}

int EditorZoom() {
    // A stored 35 comes back as 20; a missing value is 0 and stays 0.
    return std::clamp(Read(kZoom).toInt(), -kZoomRange, kZoomRange);
}

void SetEditorZoom(int points) {
    Write(kZoom, std::clamp(points, -kZoomRange, kZoomRange));
}

bool AutoCompletion() {
    return ReadFlag(kAutoCompletion, false);
}

void SetAutoCompletion(bool on) {
    Write(kAutoCompletion, on);
}

QByteArray MainWindowGeometry() {
    return Read(kMainWindowGeometry).toByteArray();
}

void SetMainWindowGeometry(const QByteArray& geometry) {
    Write(kMainWindowGeometry, geometry);
}

} // namespace app::settings
