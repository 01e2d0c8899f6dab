// Both readings of data.xml on arbitrary text, and the printed project read
// back with the input (zero bytes left out) as its ROM path.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <rapidxml.hpp>

#include "base/messages.h"
#include "fuzz_support.h"
#include "project/project_file.h"
#include "project/text_encoding.h"

namespace {

int element_depth(const rapidxml::xml_node<>* node)
{
    int deepest = 0;
    for (const rapidxml::xml_node<>* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            deepest = std::max(deepest, 1 + element_depth(child));
    return deepest;
}

// The depth guard in front of the parser measures exactly what the parser
// builds, on every text the parser accepts (shallow ones: this check recurses).
void check_depth_guard(const uint8_t* data, size_t n)
{
    std::vector<char> text(data, data + n);
    text.push_back('\0');
    long offset = 0;
    if (project_nests_too_deep(text.data(), 64, offset))
        return;
    std::vector<char> parsed = text;
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(parsed.data());
    } catch (const rapidxml::parse_error&) {
        return;
    }
    int depth = element_depth(&doc);
    FUZZ_CHECK(!project_nests_too_deep(text.data(), depth, offset));
    if (depth > 0)
        FUZZ_CHECK(project_nests_too_deep(text.data(), depth - 1, offset));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    enter_scratch_folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n)
{
    check_depth_guard(data, n);
    write_whole_file("data.xml", data, n);

    clear_failure();
    bool found = false;
    std::string path;
    int startup = read_startup_project("data.xml", found, path);
    FUZZ_CHECK(startup == 0 || startup == 1);
    FUZZ_CHECK(startup == 1 ? error_pending && !found : found && !error_pending);
    FUZZ_CHECK(std::strlen(error_text) < sizeof error_text);

    clear_failure();
    project_reading reading;
    reading.max_compressed_size = 0x10CC8A;
    reading.compressed_data_position = 0x180000;
    int insertion = read_insertion_project("data.xml", reading);
    FUZZ_CHECK(insertion == 0 || insertion == 1);
    FUZZ_CHECK(error_pending == (insertion == 1));
    if (insertion == 0) {
        // The insertion reading asks more of the file than the start-up one.
        FUZZ_CHECK(startup == 0 && reading.rom_path == path);
    } else {
        FUZZ_CHECK(reading.rom_path.empty() && reading.entries.empty());
        FUZZ_CHECK(reading.max_compressed_size == 0x10CC8A && reading.compressed_data_position == 0x180000);
    }
    for (const project_entry& entry : reading.entries) {
        uint32_t address = 0;
        FUZZ_CHECK(entry.has_address == (read_hex(entry.pointer_text.c_str(), address) == 0));
        FUZZ_CHECK(!entry.has_address || address == entry.address);
    }

    // Whatever the path holds, the printed file gives it back: a UTF-8 one as
    // it is, any other as Windows-1252 (what an older dialog wrote), in UTF-8.
    std::string rom_path;
    for (size_t i = 0; i < n; ++i)
        if (data[i] != 0)
            rom_path += static_cast<char>(data[i]);
    project_builder project;
    project_begin(project, rom_path.c_str());
    project_add_file(project, 0xC1E391, 0xC00000, 0x10);
    FUZZ_CHECK(project_write(project, "data.xml") == 0);
    clear_failure();
    reading = project_reading{};
    FUZZ_CHECK(read_insertion_project("data.xml", reading) == 0);
    FUZZ_CHECK(reading.rom_path == (is_utf8(rom_path) ? rom_path : utf8_from_windows_1252(rom_path)));
    FUZZ_CHECK(is_utf8(reading.rom_path));
    FUZZ_CHECK(reading.max_compressed_size == 0x10CC8A && reading.compressed_data_position == 0x180000);
    FUZZ_CHECK(reading.entries.size() == 1 && reading.entries[0].pointer_text == "c1e391");
    return 0;
}
