/*
 * Holds the shared command-list path and the single procedures table, created on first use.
 */
#include "console/console_procedures.h"

std::string ConfigListFile;

ConsoleProcedures& consoleProcedures() {
    static ConsoleProcedures procedures;
    return procedures;
}
