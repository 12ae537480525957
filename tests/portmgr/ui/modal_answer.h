#pragma once
#include <functional>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// Answers the next modal window, which must be a `Window`: `answer` runs inside the window's own
// event loop once it is up, and closes it. Any other window that comes up instead fails the test
// and is closed, so that the test goes on.
template <typename Window>
void answerNextModal(std::function<void(Window&)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* shown = QApplication::activeModalWidget();
        if (auto* window = dynamic_cast<Window*>(shown)) {
            answer(*window);
            return;
        }
        ADD_FAILURE() << "the expected window is not up";
        if (shown)
            shown->close();
    });
}
