#include "toolkit/file_watch.h"

#include "toolkit/toolkit_internal.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <map>

namespace tk {
namespace {

class PathWatch : public QObject {
public:
    PathWatch(int number, QObject* parent) : QObject(parent), m_number(number) {
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PathWatch::Changed);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PathWatch::Changed);
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMs);
        connect(&m_settle, &QTimer::timeout, this, &PathWatch::Report);
    }

    void Watch(QStringList paths) {
        const QStringList old = m_watcher.files() + m_watcher.directories();
        if (!old.isEmpty())
            m_watcher.removePaths(old);
        m_wanted = std::move(paths);
        TakeBack();
    }

private:
    // The system forgets a file that was removed or renamed away; the name is watched again
    // as soon as it stands for a file once more.
    void TakeBack() {
        const QStringList watched = m_watcher.files() + m_watcher.directories();
        QStringList missing;
        for (const QString& path : m_wanted)
            if (!watched.contains(path) && QFileInfo::exists(path))
                missing << path;
        if (!missing.isEmpty())
            m_watcher.addPaths(missing);
    }

    // A program that writes in place cuts the file and then fills it, two changes a moment
    // apart: the report waits until the file has been quiet for a little while, so that the
    // program does not look in between (it would see an empty file, and ask about it).
    static constexpr int kSettleMs = 150;

    void Changed() {
        TakeBack();
        m_settle.start();
    }

    void Report() {
        TakeBack();
        auto& queue = detail::S().queue;
        const bool waiting =
            std::any_of(queue.begin(), queue.end(), [this](const detail::Event& e) {
                return e.code == kEventFileChanged && e.gadget == m_number;
            });
        if (waiting)
            return;
        detail::Event e;
        e.code = kEventFileChanged;
        e.gadget = m_number;
        detail::Queue(e);
    }

    int m_number;
    QFileSystemWatcher m_watcher;
    QStringList m_wanted;
    QTimer m_settle;
};

std::map<int, QPointer<PathWatch>>& Watches() {
    static std::map<int, QPointer<PathWatch>> watches;
    return watches;
}

} // namespace

void WatchPaths(int number, const std::vector<std::string>& paths) {
    if (!qApp)
        return;
    QPointer<PathWatch>& watch = Watches()[number];
    // The application owns the watches, so none outlives it.
    if (!watch)
        watch = new PathWatch(number, qApp);
    QStringList names;
    for (const std::string& path : paths)
        if (!path.empty())
            names << QFile::decodeName(QByteArray::fromStdString(path));
    names.removeDuplicates();
    watch->Watch(names);
}

void StopWatching(int number) {
    const auto it = Watches().find(number);
    if (it == Watches().end())
        return;
    delete it->second.data();
    Watches().erase(it);
}

} // namespace tk
