#pragma once
#include <string>

#include <QString>

// Texts shown in the download tool's windows are bytes, one character per byte (Latin-1).
inline QString latin1(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string bytes(const QString& text) { return text.toLatin1().toStdString(); }
