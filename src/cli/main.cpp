#include "cli/commands.h"

#if defined(_WIN32)

#include <string>
#include <vector>

#include "base/windows_text.h"

// The arguments come as UTF-16 (any name Windows allows, also outside the ANSI
// code page) and go on as UTF-8, the program's own texts.
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> words;
    for (int i = 0; i < argc; ++i)
        words.push_back(utf8_from_utf16(std::wstring(argv[i])));
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(&word[0]);
    pointers.push_back(nullptr);
    return gmtool_main(argc, pointers.data());
}

#else

int main(int argc, char** argv) { return gmtool_main(argc, argv); }

#endif
