#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The sections of a script file. A header line ("[HEX", "[WAI", ...) selects the section of the
// lines that follow it; the section decides what a line means.
enum ScriptSection : int16_t {
    kNoSection = 0,        // a port that never read a header: lines do nothing
    kHexSection = 1,       // [HEX, [QUO: hex bytes or quoted text to send
    kTextSection = 2,      // [TEX: text with bracketed byte codes to send
    kLogoSection = 4,      // [LOG: file download with the logo prefix
    kBitmapSection = 5,    // [BMP: file download with the bitmap prefix
    kBinarySection = 6,    // [BIN: plain file download
    kExpectSection = 7,    // [EXP: the reply a status line expects
    kStatusSection = 8,    // [STA: send, read and judge the reply
    kDelaySection = 9,     // [DEL: pause of the value x 100 ms
    kWaitSection = 10,     // [WAI: send and/or wait for a reply
    kContinueSection = 11, // [CON: run another script file, then go on
    kBootSection = 12,     // [BOO: boot download
    kFlashSection = 13,    // [FLA: flash download
    kDownloadListSection = 14, // [DL_: ignored
    kPrinterSection = 15,  // [PTR: ignored
    kTimingSection = 16,   // [TIM: ignored
    kUtilitySection = 20,  // [UTI: utility commands
    kMessageSection = 21,  // [MES: lines shown on the console
    kGraphicsSection = 22, // [GFX: ignored
    kPortSection = 23,     // [POR: port commands
    kGetSection = 24,      // [GET: ignored
    kDataSection = 25,     // [DAT: ignored
    kOptionSection = 30,   // [OPO: ignored
    kBeepSection = 31,     // [BEE: every line beeps
    kResetSection = 32,    // [RES: every line resets the printer
    kImageBankSection = 33, // [IMA: image-bank download
    kProgramSection = 34,  // [PRO: program-language statements
    kTiffSection = 35,     // [TIF: image-tool lines
};

// The section that the first four characters of a header line name, compared without regard to
// case ("[hex" is [HEX); nothing for a header outside the table.
std::optional<int16_t> sectionOfHeader(const std::string& firstFour);
