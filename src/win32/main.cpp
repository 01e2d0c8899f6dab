// gmtools.exe: a GUI program, so no console window opens beside the dialog;
// its diagnostic lines still reach standard output when that is redirected.
#include <windows.h>

#include "win32/win32_dialog.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return program_main(instance); }
