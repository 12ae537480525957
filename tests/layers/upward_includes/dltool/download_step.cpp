#include "dltool/dl_globals.h"
#include "imaging/tiff_reader.h"
#include "script/downloads.h"
