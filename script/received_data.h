#pragma once
#include <cstddef>
#include <string>

// What happens to the data a port received: it is counted, timed, shown in the response box and
// the port's received text (in hex or as text), or written to the port's capture file; an image
// reply's header gives the length still to come; a sized block read is acknowledged.

inline constexpr size_t kImageHeaderLength = 14;

// Takes the port object's received data and processes it as one block: counted, timed, shown in
// the port's received text or written to its capture file, then the response box is updated
// once. During a flash download only the port's reply byte changes.
void GetAndProcessRead(int port);

// Reads the image length from a complete header (a 32-bit little-endian count in bytes 11 to 14)
// and tells the port object the total to read. A length that does not fit in 31 bits shows
// "Invalid File Size. Image is not valid." and stops the port.
void SetImageReadCount(const std::string& header, int port);

// The display form of received bytes: "06 0D " in hex, or the text with any byte outside 32 to
// 127 as " (0D) ".
std::string displayForm(const std::string& data, bool hex);
