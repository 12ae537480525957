/*
 * Tests FileTable, which hands out numbers for files open in text-input, binary-read, text-append
 * and binary-write modes. It reports misuse by throwing platform::RuntimeError with an error
 * number. Most tests use the shared fileTable() instance and close each number they open, while
 * the last builds its own small table to trace how numbers are chosen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/runtime_error.h"
#include "script/file_table.h"
#include "tests/support/temp_folder.h"

using testsupport::TempFolder;

namespace {

// Returns the number of the RuntimeError that the action throws, or 0 when it throws none; other
// exceptions pass through.
int errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(FileTable, ReadsTextLinesEndedByCrLfLfOrCr) {
    TempFolder folder;
    // CR LF counts as one ending, and a lone LF or CR counts as one each. An ending at the very
    // end adds no empty line, two endings in a row give one empty line, a NUL stays inside its
    // line, and an empty file yields no lines.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"one\r\ntwo\nthree\rfour", {"one", "two", "three", "four"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"last\r", {"last"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
        {"", {}},
    };
    for (const auto& [content, expected] : cases) {
        const int number = fileTable().open(folder.write("lines.txt", content), kTextInput);
        std::vector<std::string> lines;
        while (!fileTable().atEnd(number))
            lines.push_back(fileTable().readLine(number));
        EXPECT_EQ(lines, expected);
        // Reading after the last line throws instead of returning an empty string.
        EXPECT_EQ(errorNumberOf([&] { fileTable().readLine(number); }), platform::kInputPastEndOfFile);
        fileTable().close(number);
    }
}

TEST(FileTable, RewindReadsAgainFromTheFirstByte) {
    TempFolder folder;
    const std::string path = folder.write("lines.txt", "one\rtwo\r\nthree");
    const int lines = fileTable().open(path, kTextInput);
    EXPECT_EQ(fileTable().readLine(lines), "one");
    EXPECT_EQ(fileTable().readLine(lines), "two");
    fileTable().rewind(lines);
    EXPECT_EQ(fileTable().readLine(lines), "one");
    fileTable().close(lines);

    const int bytes = fileTable().open(path, kBinaryRead);
    while (!fileTable().atEnd(bytes))
        fileTable().readByte(bytes);
    fileTable().rewind(bytes);
    EXPECT_EQ(fileTable().readByte(bytes), 'o');
    fileTable().close(bytes);

    const int writing = fileTable().open(path, kTextAppend);
    EXPECT_EQ(errorNumberOf([&] { fileTable().rewind(writing); }), platform::kBadFileMode);
    fileTable().close(writing);
}

TEST(FileTable, WriteModesAppendOrStartEmpty) {
    TempFolder folder;
    const std::string path = folder.write("capture.bin", "old content");

    int number = fileTable().open(path, kTextAppend);
    fileTable().write(number, "+more");
    // Append mode keeps the old bytes, and the write is on disk before the close.
    EXPECT_EQ(TempFolder::read(path), "old content+more");  // written through, before the close
    fileTable().close(number);

    // Binary write starts the file empty, so only the two new bytes remain.
    number = fileTable().open(path, kBinaryWrite);
    fileTable().write(number, std::string("\0\xFF", 2));
    EXPECT_EQ(fileTable().length(number), 2);
    fileTable().close(number);
    EXPECT_EQ(TempFolder::read(path), std::string("\0\xFF", 2));
}

TEST(FileTable, RefusesOperationsTheModeOrNumberDoesNotAllow) {
    TempFolder folder;
    const std::string path = folder.write("data.bin", "AB");
    const int reading = fileTable().open(path, kBinaryRead);
    EXPECT_EQ(fileTable().length(reading), 2);
    EXPECT_EQ(errorNumberOf([&] { fileTable().write(reading, "x"); }), platform::kBadFileMode);
    EXPECT_EQ(errorNumberOf([&] { fileTable().readLine(reading); }), platform::kBadFileMode);
    fileTable().close(reading);
    // After the close the number is unknown, which gives a different error from the mode errors
    // above.
    EXPECT_EQ(errorNumberOf([&] { fileTable().readByte(reading); }), platform::kBadFileNameOrNumber);
    // A path with an embedded NUL is refused with the same bad-name error.
    EXPECT_EQ(errorNumberOf([&] { fileTable().open(path + std::string(1, '\0') + "x", kBinaryRead); }),
              platform::kBadFileNameOrNumber);
}

TEST(FileTable, ReadsBlocksFromAnyOffset) {
    TempFolder folder;
    const int number = fileTable().open(folder.write("data.bin", "0123456789"), kBinaryRead);
    EXPECT_EQ(fileTable().read(number, 4), "0123");
    fileTable().seek(number, 7);
    // A seek to 7 leaves three bytes. A seek past the end is allowed, and the read there returns
    // nothing.
    EXPECT_EQ(fileTable().read(number, 100), "789");  // fewer at the end
    fileTable().seek(number, 50);
    EXPECT_EQ(fileTable().read(number, 5), "");       // past the end: nothing, no error
    fileTable().seek(number, 2);
    EXPECT_EQ(fileTable().readByte(number), '2');
    // Negative offsets throw, and write modes refuse both read and seek.
    EXPECT_EQ(errorNumberOf([&] { fileTable().seek(number, -1); }), platform::kInvalidProcedureCall);
    fileTable().close(number);

    const int writer = fileTable().open(folder.file("out.bin"), kBinaryWrite);
    EXPECT_EQ(errorNumberOf([&] { fileTable().read(writer, 1); }), platform::kBadFileMode);
    EXPECT_EQ(errorNumberOf([&] { fileTable().seek(writer, 0); }), platform::kBadFileMode);
    fileTable().close(writer);
}

TEST(FileTable, RewindReadsAgainFromTheFirstByteAfterTheEnd) {
    TempFolder folder;
    const int number = fileTable().open(folder.write("loop.txt", "one\r\ntwo\r\n"), kTextInput);
    while (!fileTable().atEnd(number))
        fileTable().readLine(number);
    fileTable().rewind(number);
    // Rewind also clears the end state reached by reading every line.
    EXPECT_FALSE(fileTable().atEnd(number));
    EXPECT_EQ(fileTable().readLine(number), "one");

    const int writing = fileTable().open(folder.file("out.txt"), kTextAppend);
    EXPECT_EQ(errorNumberOf([&] { fileTable().rewind(writing); }), platform::kBadFileMode);
    fileTable().close(writing);
    fileTable().close(number);
    EXPECT_EQ(errorNumberOf([&] { fileTable().rewind(number); }), platform::kBadFileNameOrNumber);
}

TEST(FileTable, NumbersWrapAtTheHighestAndNeverGiveTheReservedNumber) {
    TempFolder folder;
    const std::string path = folder.write("data.txt", "x");
    // Numbers continue from the last one given and wrap past 4, skipping numbers that are open and
    // 2. With 1 held, the opens give 3, then 4, then wrap past 1 and 2 to 3 again, then 4, even
    // though each was closed in between. Then second gets 3 and third gets 4. With 1, 3 and 4
    // open, one more open throws kTooManyFiles, and closing 3 makes the next open give 3.
    FileTable table(4, 2);

    const int held = table.open(path, kTextInput);
    EXPECT_EQ(held, 1);
    std::vector<int> numbers;
    for (int i = 0; i < 4; ++i) {
        const int number = table.open(path, kTextInput);
        numbers.push_back(number);
        table.close(number);
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 4, 3, 4}));  // 2 is reserved, 1 still open

    const int second = table.open(path, kTextInput);
    const int third = table.open(path, kTextInput);
    EXPECT_EQ(errorNumberOf([&] { table.open(path, kTextInput); }), platform::kTooManyFiles);
    table.close(second);
    EXPECT_EQ(table.open(path, kTextInput), second);
    table.close(held);
    table.close(third);
}
