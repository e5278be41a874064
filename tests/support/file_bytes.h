// Whole files as bytes, for the tests that check what reached the disk byte for byte.

#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace support {

// The file's bytes; "<unreadable>" when it cannot be read.
inline QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Puts exactly bytes into the file, creating or cutting it.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The path as the file system takes it.
inline std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

} // namespace support
