#pragma once
#include <string>

#include <QString>

namespace portmgr_ui {

// Byte strings shown in and read from the port manager's windows, as Latin-1.
inline QString latin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

inline std::string bytesOf(const QString& text) { return text.toLatin1().toStdString(); }

} // namespace portmgr_ui
