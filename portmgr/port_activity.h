#pragma once

// What the script engine is doing on each port, as far as the port manager needs to know to
// tell whether a port may take a new command. One entry per port 1..6, main thread only.
//
// The engine owns these flags: it sets them when it starts a script or a download on a port
// and clears them when that work ends. Its own per-port state builds on this struct (by adding
// members here) instead of keeping a second copy of the same flags.
struct PortActivity {
    bool ScriptActive = false;  // a script runs on the port
    bool FileDlActive = false;  // a logo, bitmap or plain-file download runs
    bool FlashDlActive = false; // a flash download runs
    bool BootDlActive = false;  // a boot download runs

    // Busy for the console and the port manager: any of the four. An image-bank download does
    // not make a port busy.
    bool busy() const { return ScriptActive || FileDlActive || FlashDlActive || BootDlActive; }
};

inline constexpr int kEnginePorts = 6;

// The entry of `port`; any number outside 1..6 raises run-time error 9 (Subscript out of range).
PortActivity& portActivity(int port);
