/*
 * Passes the engine's response-box calls to the ResponseView. Text and TextLength come from its
 * stored bytes, not from its cut display rows.
 */
#include "console/status_widgets.h"

#include "console/response_view.h"

std::string ResponseTextBox::Text() const { return box_.response(); }

size_t ResponseTextBox::TextLength() const { return box_.response().size(); }

void ResponseTextBox::SetText(const std::string& text) { box_.setResponse(text); }

void ResponseTextBox::AppendText(const std::string& more) { box_.appendResponse(more); }
