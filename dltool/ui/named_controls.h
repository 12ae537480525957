#pragma once
#include <utility>

#include <QLabel>
#include <QString>

// Controls made with the object name the tests and the layouts find them by.
template <typename Control, typename... Args>
Control* named(const char* name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

inline QLabel* label(const char* name, const char* caption) {
    return named<QLabel>(name, QString::fromLatin1(caption));
}
