#include "console/status_widgets.h"

#include <QPlainTextEdit>

#include "platform/qt/latin1_text.h"

std::string ResponseTextBox::Text() const { return latin1Bytes(box_.toPlainText()); }

void ResponseTextBox::SetText(const std::string& text) { box_.setPlainText(latin1(text)); }
