// make_test_rom OUT [TITLE]: writes a synthetic ROM image for the smoke test,
// the expected game when no title is given.
// make_test_rom --graphics OUT: the expected game with the 356 graphics that
// extraction finds (the image the workflow tests use), for the release test.
#include <cstdio>
#include <cstring>

#include "support/synthetic_rom.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--graphics") == 0) {
        write_file(argv[2], make_game_image());
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_test_rom OUT [TITLE] | make_test_rom --graphics OUT\n");
        return 2;
    }
    write_file(argv[1], argc == 3 ? make_image(0x20000, argv[2]) : make_image(0x20000));
    return 0;
}
