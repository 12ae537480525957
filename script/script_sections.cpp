/*
 * Maps the first four characters of a script header line to its section number through one fixed
 * table, matched in upper case.
 */
#include "script/script_sections.h"

#include <map>

#include "platform/text_util.h"

std::optional<int16_t> sectionOfHeader(const std::string& firstFour) {
    // Built once, on the first call; two headers share a section: [HEX and [QUO both give
    // kHexSection.
    static const std::map<std::string, int16_t> table = {
        {"[HEX", kHexSection},       {"[QUO", kHexSection},        {"[TEX", kTextSection},
        {"[LOG", kLogoSection},      {"[BMP", kBitmapSection},     {"[BIN", kBinarySection},
        {"[EXP", kExpectSection},    {"[STA", kStatusSection},     {"[DEL", kDelaySection},
        {"[WAI", kWaitSection},      {"[CON", kContinueSection},   {"[BOO", kBootSection},
        {"[FLA", kFlashSection},     {"[DL_", kDownloadListSection}, {"[PTR", kPrinterSection},
        {"[TIM", kTimingSection},    {"[UTI", kUtilitySection},    {"[MES", kMessageSection},
        {"[GFX", kGraphicsSection},  {"[POR", kPortSection},       {"[GET", kGetSection},
        {"[DAT", kDataSection},      {"[OPO", kOptionSection},     {"[BEE", kBeepSection},
        {"[RES", kResetSection},     {"[IMA", kImageBankSection},  {"[PRO", kProgramSection},
        {"[TIF", kTiffSection},
    };
    // Upper-casing lets "[tex" find "[TEX"; a text of any length other than four matches no key.
    const auto found = table.find(platform::upperAscii(firstFour));
    if (found == table.end())
        return std::nullopt;
    return found->second;
}
