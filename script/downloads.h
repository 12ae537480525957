#pragma once

// Hands the engine its downloads: the file, flash, boot and image-bank downloads and the flash
// reply step. The program calls it at start-up, before the engine runs.
void InstallDownloads();
