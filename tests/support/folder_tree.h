// A folder's whole contents as one comparable value, for tests that a failed operation left the
// folder byte for byte as it was: every file's bytes, every directory, every link's target, the
// names that start with "." included.

#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QStringList>

namespace fixture {

using FolderTree = QMap<QString, QByteArray>;

inline FolderTree ReadTree(const QString& root) {
    FolderTree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = base.relativeFilePath(info.filePath());
        if (info.isSymLink()) {
            tree[name] = "link -> " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            tree[name] = "<dir>";
        } else {
            QFile f(info.filePath());
            tree[name] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
    }
    return tree;
}

// The differences of two trees, one line each, for a failure message.
inline QString TreeDifference(const FolderTree& before, const FolderTree& after) {
    QStringList lines;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            lines << QStringLiteral("gone: ") + it.key();
        else if (after[it.key()] != it.value())
            lines << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            lines << QStringLiteral("new: ") + it.key();
    }
    return lines.join(QStringLiteral("; "));
}

} // namespace fixture
