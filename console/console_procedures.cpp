#include "console/console_procedures.h"

ConsoleProcedures& consoleProcedures() {
    static ConsoleProcedures procedures;
    return procedures;
}
