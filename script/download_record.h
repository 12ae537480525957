#pragma once
#include <cstdint>
#include <string>

#include "engine_state/port_state.h"

// The state of a download on one port. Each kind of download keeps its own record per port, so
// downloads on different ports never share a file, a position or a state. Main thread only.
struct DownloadRecord {
    int FileNumber = 0;         // the open file
    bool Active = false;        // the download runs; steps are taken only while it is set
    int64_t FileLength = 0;     // length of the file in bytes
    int64_t Position = 0;       // file offset at which the block about to be read ends
    int16_t State = 0;          // step of the download's state machine
    std::string DefaultPath;    // a file whose folder completes relative file names
    uint8_t SectorCount = 0;    // flash: 64 KB sectors to send
    uint8_t CurrentSector = 0;  // flash: the next sector to send, from 0
    int32_t SectorBytes = 0;    // flash: bytes of the current sector already queued
    uint8_t Bank = 0;           // image bank: 1 or 2
    std::string FileName;       // the file's name as the download's messages show it
    std::string Failure;        // what made the download abort (a reply, the file), when known
};

inline PerPort<DownloadRecord> FlashDlRec{};
inline PerPort<DownloadRecord> BootDlRec{};
inline PerPort<DownloadRecord> FileDlRec{};
inline PerPort<DownloadRecord> ImageDlRec{};

// The record of `port` in `records`; a number outside 1 to 6 raises run-time error 9.
DownloadRecord& downloadRecord(PerPort<DownloadRecord>& records, int port);

// Gives the file, boot and image-bank downloads of the port the file (usually the running
// script) whose folder completes their relative file names.
void SetDefaultPath(int port, const std::string& path);
