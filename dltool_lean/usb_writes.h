#pragma once
#include <cstdint>
#include <string>

// The lean build's write path. Bytes reach the printer only while ConnectionMode is "USB", each
// send through the USB module: open the pipes, write, close them. A graphics download holds the
// pipes open from its first write to its end instead. A send that fails shows why and sets
// Abort, so that a run without a printer ends as a failed run; in any other mode nothing can be
// sent, which is reported the same way. Main thread only.
namespace lean {

inline constexpr const char* kUsbNotSelected = "USB Port not selected, nothing sent";

// One write of `data` (nothing for empty data).
void PortReady(const std::string& data);

// Opens the pipes for the writes of one download, and lets go of them at its end.
void BeginDownload();
void EndDownload();

// Why the printer could not be reached: "port USB: " and the reason the last send or download
// found no printer to open, while no send has ever reached it (PrinterReached), or found USB not
// selected; "" once an open succeeded. A printer lost after it was reached fails its step.
std::string PortUnavailable();

// Nothing stays open between sends, so the port needs no check.
void CheckPort();
// After a printer reset the pipes are opened and let go again, to learn whether the printer came
// back: false with the reason in PortErrText (as PortUnavailable words it) when it did not. True
// outside USB mode, where nothing was sent.
bool ReopenPort();

// A bitmap or logo download in OPOS mode: the lean build converts no logos and sends nothing
// outside USB mode, so it reports kUsbNotSelected and gives false.
bool LoadLogoBitmap(int16_t kind, const std::string& bankText, const std::string& fileName);

} // namespace lean
