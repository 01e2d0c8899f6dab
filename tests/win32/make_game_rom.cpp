// make_game_rom OUT: writes the synthetic game image of the workflow tests
// (356 graphics in the table), for the tests of gmtool.exe's pictures.
#include <cstdio>

#include "support/game_rom.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_game_rom OUT\n");
        return 2;
    }
    write_file(argv[1], build_game_rom().image);
    return 0;
}
