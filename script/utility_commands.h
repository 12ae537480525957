#pragma once
#include <string>

// One line of a utility section: a four-letter keyword (TIME, COMM, RCVD, DLAY, SETU, LOOP,
// RESP, STAT), one separator character, and a sub-keyword or value in characters 6 to 9,
// compared exactly; further fields are separated by single blanks. The line comes cleaned by the
// interpreter (no leading blanks, no comment, no trailing blanks).
//
// While the script's second-port mode is on (COMM SEC), TIME, SETU, RESP and STAT act on the
// second port; COMM, RCVD, DLAY and LOOP always act on the script's own port. `fileNumber` is
// the script file being read: LOOP NEXT reads it again from its start up to the line after the
// LOOP line.
//
// Every outcome is a change of the ports' state, a console line, bytes printed on the port, or
// the script's port stopped. A run-time error inside a command shows
// "ModUtility, ProcessUtilityCommand Error <number>  <description>" and
// "Command Line Number is: <line>", and stops the script's port.
void ProcessUtilityCommand(int port, const std::string& line, int fileNumber);
