// A Notebook on a fresh temporary folder holding an empty files/, for the GUI-free tests of the
// store: files put in and read back by relative path, and a record's id as a listing gives it.
//
// Header only: a test class derives from it next to QObject and calls Make() in init() (or per
// run) and Drop() in cleanup().

#pragma once

#include "store/notebook.h"
#include "support/folder_tree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string_view>

namespace fixture {

class NotebookFolder {
protected:
    void Make() {
        m_notebook.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("files")));
        m_notebook = std::make_unique<store::Notebook>(m_dir->path().toStdString());
    }
    void Drop() {
        m_notebook.reset();
        m_dir.reset();
    }

    QString At(const QString& relative) const { return m_dir->filePath(relative); }
    void Put(const QString& relative, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(At(relative)).path());
        QFile f(At(relative));
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(relative));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray Get(const QString& relative) const {
        QFile f(At(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The notebook folder as one comparable value (see folder_tree.h); .codalune/ left out
    // unless withHistory.
    FolderTree Tree(bool withHistory = true) const {
        FolderTree tree = ReadTree(m_dir->path());
        if (!withHistory)
            tree.removeIf([](const auto& entry) {
                return entry.key().startsWith(QLatin1String(".codalune"));
            });
        return tree;
    }

    // The id of the first record of that name in that group's listing; a default id when there
    // is none.
    store::RecordId IdOf(std::string_view group, std::string_view name) const {
        const auto records = m_notebook->Records(group);
        if (records)
            for (const store::Record& r : records.value())
                if (r.name == name)
                    return r.id;
        return {};
    }
    store::RecordId IdOf(const char* group, const char* name) const {
        return IdOf(std::string_view(group), std::string_view(name));
    }
    store::RecordId IdOf(const QByteArray& group, const QByteArray& name) const {
        return IdOf(std::string_view(group.constData(), std::size_t(group.size())),
                    std::string_view(name.constData(), std::size_t(name.size())));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<store::Notebook> m_notebook;
};

} // namespace fixture
