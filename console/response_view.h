#pragma once
#include <string>

#include <QPlainTextEdit>

class QResizeEvent;

// The console's response box: a read-only text box for replies of any length. It keeps the text
// it shows whole; on screen each row of the box is a paragraph of its own, cut where the box
// would wrap the text as one paragraph. The box looks the same as with one wrapped paragraph,
// and text added to a long reply lays out only the rows it touches.
class ResponseView : public QPlainTextEdit {
public:
    explicit ResponseView(QWidget* parent = nullptr);

    // The text shown, as Latin-1 bytes.
    const std::string& response() const { return text_; }
    void setResponse(const std::string& text);
    // Adds `more` at the end of the text shown.
    void appendResponse(const std::string& more);

protected:
    // A box whose rows get wider or narrower (resized, a scroll bar shown or hidden) cuts its
    // rows anew, from the event loop.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rows of `openRow_` followed by `more`: every row but the last is complete, the last
    // becomes the new open row.
    QString cutRows(const QString& more);
    // The width the box wraps a paragraph at.
    qreal wrapWidth() const;

    std::string text_;
    QString openRow_;    // the last row, which text still to come may lengthen
    qreal cutWidth_ = 0; // the width the rows were cut for
    bool recutQueued_ = false;
};
