#pragma once
#include <cstdint>
#include <string>

// Cleaning and splitting the lines of command files and configuration files.

// Cleans `line` in place. A line that opens with a double quote (keepText false) is cut just
// after its closing quote and left otherwise alone; else, unless ApostropheOn, a comment from
// the first "'" on is cut, and trailing blanks and control characters are removed.
void RemoveSpaces(bool keepText, std::string& line);

// Field n (from 1) of a line whose fields are separated by blanks, cleaned by RemoveSpaces; with
// restOfLine, field n and everything after it. Blanks before the first field are no field, and a
// run of blanks separates two fields like one blank does. "" when there is no such field.
std::string GetScriptParameters(int16_t n, bool restOfLine, const std::string& line);

// Field n (from 1) of a line whose fields are separated by commas: the text after the (n-1)-th
// comma without its leading blanks, up to the next comma, cleaned by RemoveSpaces. "" when the
// line has no such field.
std::string GetConfigParameters(int16_t n, const std::string& line);

// The part of a path after its last separator ("\" or "/"); the whole path when it has none.
std::string GetFileName(const std::string& path);

// The folder of ScriptPath up to and including its last separator; "" when it has none.
std::string GetScriptPath();

// The whole number a text of the command language holds: blanks around it allowed, an optional
// sign, digits. Raises run-time error 13 for any other text and 6 outside -32768 to 32767.
int16_t WholeNumber(const std::string& text);

// WholeNumber for a value of a command-file line that `what` names ("delay"). A text that is no
// whole number, or one out of range, first notes the run's failure in words ("delay 1x is not a
// number"), then its run-time error goes on to the handler's trap.
int16_t WholeNumberOf(const std::string& what, const std::string& text);
