#pragma once
#include <string>

#include <QString>

// Text between the core's byte strings and the windows: bytes are shown as Latin-1, one character
// per byte, and what a control holds goes back as Latin-1 bytes.
inline QString latin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string latin1Bytes(const QString& text) { return text.toLatin1().toStdString(); }
