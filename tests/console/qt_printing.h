#pragma once
#include <ostream>

#include <QString>

// QString in test failure messages, as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
