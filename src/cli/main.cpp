#include "cli/commands.h"

int main(int argc, char** argv) { return gmtool_main(argc, argv); }
