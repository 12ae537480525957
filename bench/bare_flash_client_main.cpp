// The bare client as a program of its own, so that it crosses from one process to another on
// every answer as pelcor does: opens its link to the simulated printer as the benchmark's
// in-process client does and runs the same handshake, pauses included.
//   bare_flash_client (--tcp PORT | --terminal PATH) IMAGE
// Exits 0 once the printer has been sent the whole image and the reset, 1 when a write fails or
// an answer does not come, 2 on a wrong command line or an image it cannot read (or empty).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bare_links.h"
#include "bench/flash_handshake.h"
#include "tests/support/temp_folder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_flash_client (--tcp PORT | --terminal PATH) IMAGE\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string image = testsupport::TempFolder::read(argv[3]);
    if (image.empty()) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 2;
    }
    int fd = -1;
    if (kind == "--tcp")
        fd = bareTcpLink(static_cast<uint16_t>(std::strtoul(argv[2], nullptr, 10)));
    else if (kind == "--terminal")
        fd = bareTerminalLink(argv[2]);
    else
        return 2;
    const bool ok = fd >= 0 && flashbench::BareFlashClient(fd).download(image, flashbench::kProgramPauses);
    if (fd >= 0)
        ::close(fd);
    return ok ? 0 : 1;
}
