#include "script/script_rewind.h"

#include "script/file_table.h"

void RewindScript(int fileNumber, int32_t lines) {
    FileTable& files = fileTable();
    files.rewind(fileNumber);
    for (int32_t i = 0; i < lines; ++i)
        files.readLine(fileNumber);
}
