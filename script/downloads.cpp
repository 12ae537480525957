/*
 * Fills the engine's procedure table with the download procedures and the flash reply step; the
 * engine checks each entry before calling it.
 */
#include "script/downloads.h"

#include "script/boot_download.h"
#include "script/engine_procedures.h"
#include "script/file_download.h"
#include "script/flash_download.h"
#include "script/image_bank_download.h"

void InstallDownloads() {
    EngineProcedures& procedures = engineProcedures();
    procedures.DownloadFile = DownloadFile;
    procedures.FlashDownload = FlashDownload;
    procedures.BootDownload = BootDownload;
    procedures.ImagerBankDownload = ImagerBankDownload;
    procedures.DownloadResponse = DownloadResponse;
}
