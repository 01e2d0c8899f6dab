// graficos.ini read from arbitrary text: a file that reads prints and reads
// back to the same settings (the printed text a fixed point); one that does
// not names a line of it and leaves the list as it was. A palette path that
// the file can hold comes back as it was.
#include <algorithm>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "fuzz_support.h"
#include "project/graphic_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    const std::string text(reinterpret_cast<const char*>(data), n);
    graphic_settings kept;
    kept.address = 0x123456;
    graphic_settings_list list = {kept};
    settings_problem problem;
    settings_read_status status = read_graphic_settings(text, list, problem);
    if (status != settings_ok) {
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(problem.status == status && problem.line >= 1 && problem.line <= lines);
        FUZZ_CHECK(problem.earlier_line < problem.line);
        FUZZ_CHECK(list.size() == 1 && list[0].address == 0x123456);
        clear_failure();
        FUZZ_CHECK(report_settings_problem(problem) == 1 && error_pending);
        FUZZ_CHECK(std::strlen(error_text) < sizeof error_text);
    } else {
        for (size_t i = 1; i < list.size(); ++i)
            FUZZ_CHECK(list[i - 1].address < list[i].address);
        const std::string printed = graphic_settings_text(list);
        graphic_settings_list back;
        FUZZ_CHECK(read_graphic_settings(printed, back, problem) == settings_ok);
        FUZZ_CHECK(back.size() == list.size());
        for (size_t i = 0; i < back.size(); ++i)
            FUZZ_CHECK(back[i].address == list[i].address && same_form(back[i], list[i]));
        FUZZ_CHECK(graphic_settings_text(back) == printed);
    }

    graphic_settings with_path;
    with_path.palette.source = palette_from_file;
    with_path.palette.file = text;
    if (storable_palette_path(text)) {
        graphic_settings_list back;
        FUZZ_CHECK(read_graphic_settings(graphic_settings_text({with_path}), back, problem) == settings_ok);
        FUZZ_CHECK(back.size() == 1 && back[0].palette.file == text);
    }
    return 0;
}
