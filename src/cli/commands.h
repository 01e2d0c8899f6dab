// The command line gmtool: each command runs one job of the core in the
// current directory (the working folder) and turns its result into an exit status.
#pragma once

enum gmtool_status {
    gmtool_ok = 0,      // the job succeeded
    gmtool_failed = 1,  // the job failed; its message went to standard error
    gmtool_usage = 2,   // the arguments were wrong; nothing was run
};

// Runs gmtool with its arguments (argv[0] is the program). Returns a gmtool_status.
int gmtool_main(int argc, char** argv);
