/*
 * Creates Qt widgets with a parent and a fixed geometry in one call; label, button and frame give
 * a Latin-1 caption.
 */
#pragma once
#include <utility>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

// Controls made on a parent at a fixed place and size, as the windows lay themselves out.
template <typename Widget, typename... Args>
Widget* place(QWidget* parent, int x, int y, int w, int h, Args&&... args) {
    // The parent goes last in the constructor's arguments, so the widget belongs to it and is
    // deleted with it.
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

inline QLabel* label(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    return place<QLabel>(parent, x, y, w, h, QString::fromLatin1(caption));
}

inline QPushButton* button(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    return place<QPushButton>(parent, x, y, w, h, QString::fromLatin1(caption));
}

inline QGroupBox* frame(QWidget* parent, const char* caption, int x, int y, int w, int h) {
    return place<QGroupBox>(parent, x, y, w, h, QString::fromLatin1(caption));
}
