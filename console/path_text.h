#pragma once
#include <string>

#include <QByteArray>
#include <QFile>
#include <QString>

// File paths between the core's byte strings and the windows: a path stays bytes in the file
// system's encoding whatever letters its names hold, both ways. The system's own texts on screen
// go through latin1_text.h instead.
inline QString pathText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

inline std::string pathBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }
