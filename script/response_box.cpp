/*
 * Keeps a single installed response box pointer; nothing here deletes it.
 */
#include "script/response_box.h"

namespace {
ResponseBox* installed = nullptr;
} // namespace

ResponseBox* responseBox() { return installed; }

void setResponseBox(ResponseBox* box) { installed = box; }
