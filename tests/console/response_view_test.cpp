#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include "console/response_view.h"
#include "platform/qt/latin1_text.h"

namespace {

// Bytes shown in hex, as a long reply fills the response box.
std::string hexText(size_t bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned b = (i * 7 + i / 256) & 0xFF;
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
    return text;
}

// Text shown as text: words, bytes in parentheses, and words longer than a row.
std::string wordText() {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "OK (0D)  (0A) Receipt-" + std::to_string(i) + " " + std::string(static_cast<size_t>(i * 9), 'W') + " ";
    return text;
}

// Runs the event loop until the boxes have done what they queued: a scroll bar that came or
// went, and the rows cut anew for it.
void settle() {
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

// The rows of a box of the console's size and font showing `text` as one wrapped paragraph.
std::vector<std::string> wrappedRows(const std::string& text, int width) {
    QPlainTextEdit box;
    box.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box.resize(width, 180);
    box.show();
    box.setPlainText(latin1(text));
    settle();
    const QString shown = box.toPlainText();
    const QTextLayout* layout = box.document()->firstBlock().layout();
    std::vector<std::string> rows;
    for (int i = 0; i < layout->lineCount(); ++i)
        rows.push_back(latin1Bytes(shown.mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength())));
    return rows;
}

std::vector<std::string> rowsOf(const ResponseView& view) {
    std::vector<std::string> rows;
    for (const QString& row : view.toPlainText().split(QLatin1Char('\n')))
        rows.push_back(latin1Bytes(row));
    return rows;
}

struct ResponseViewTest : ::testing::Test {
    ResponseViewTest() {
        view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        view.resize(360, 180);
        view.show();
        settle();
    }
    ResponseView view;
};

TEST_F(ResponseViewTest, TextAddedInAnyPiecesShowsTheRowsOfOneWrappedParagraph) {
    const struct {
        const char* name;
        std::string text;
    } texts[] = {{"hex", hexText(3000)}, {"text", wordText()}};
    // A byte at a time, a block of the serial line, more than the view lays out at once.
    for (const size_t piece : {size_t{1}, size_t{1024}, size_t{10000}}) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(t.name) + " in pieces of " + std::to_string(piece));
            view.setResponse("old reply");
            view.setResponse(std::string());
            for (size_t at = 0; at < t.text.size(); at += piece) {
                view.appendResponse(t.text.substr(at, piece));
                if (at % (50 * piece) == 0)
                    settle();
            }
            settle();
            EXPECT_EQ(view.response(), t.text);
            EXPECT_EQ(rowsOf(view), wrappedRows(t.text, 360));
        }
    }
}

TEST_F(ResponseViewTest, LooksLikeABoxShowingItsTextAsOneParagraph) {
    // The text added second begins within the first row, in the middle of a word.
    const std::string text = wordText() + hexText(2000);
    view.appendResponse(text.substr(0, 20));
    view.appendResponse(text.substr(20));
    QPlainTextEdit box;
    box.setReadOnly(true);
    box.setFont(view.font());
    box.resize(view.size());
    box.show();
    box.setPlainText(latin1(text));
    settle();
    EXPECT_EQ(view.grab().toImage(), box.grab().toImage());
}

TEST_F(ResponseViewTest, ANarrowerBoxCutsItsRowsAgainAndANewTextReplacesTheOld) {
    const std::string text = hexText(500);
    view.appendResponse(text);
    view.resize(250, 180);
    settle();
    EXPECT_EQ(rowsOf(view), wrappedRows(text, 250));

    view.setResponse("06 ");
    settle();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("06 "));
    EXPECT_EQ(view.response(), "06 ");
}

} // namespace
