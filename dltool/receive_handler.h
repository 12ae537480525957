#pragma once
#include <string>

// Handles one received byte (a one-character text) by ReceiveState:
//   2 to 5  the flash download's reply steps: the byte is kept in ReplyByte;
//   10      the byte is added to the response box's text (ResponseText, shown by the caller
//           once per block) and to StatusReceived, as text
//           (DisplayMode 1: control bytes as " (hex) "), or as two hex digits and a blank
//           (modes 2 and 3; mode 3 empties both once the box holds more than 29 characters);
//           while a data wait runs it moves DataWaitDeadline to now + DataWaitPeriod, and while
//           a capture file is open the byte goes to it (as shown in text mode, else as it came);
//   other   "Unknown Receive State on Port ".
void ProcessReceivedChars(const std::string& data);
