// make_test_rom OUT [TITLE]: writes a synthetic ROM image for the smoke test,
// the expected game when no title is given.
#include <cstdio>

#include "support/synthetic_rom.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_test_rom OUT [TITLE]\n");
        return 2;
    }
    write_file(argv[1], argc == 3 ? make_image(0x20000, argv[2]) : make_image(0x20000));
    return 0;
}
