/*
 * Reads [QZTYPE] QZFILE and completes it against the definition file's folder; a name that does
 * not complete leaves named set but gives no path.
 */
#include "console/readout/fetch_script.h"

#include "platform/paths.h"
#include "platform/profile_ini.h"
#include "script/file_procedures.h"

FetchScript ReadFetchScript(const std::string& defFile) {
    FetchScript script;
    std::string name =
        platform::ProfileIni(platform::Paths::toHost(defFile)).getString("QZTYPE", "QZFILE", "NONE");
    if (name == "NONE")
        return script;
    script.named = true;
    if (GetCompletePath(name, defFile))
        script.path = std::move(name);
    return script;
}
