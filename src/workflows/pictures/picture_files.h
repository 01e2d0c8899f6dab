// The steps every picture job shares: choosing the entries of data.xml it
// works on, reading its inputs, and checking and writing its outputs whole.
// Each int function returns 0, or 1 with the failure reported.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/files.h"
#include "project/project_file.h"
#include "workflows/pictures/pictures.h"

// Largest file a picture job reads: more than any graphic or picture of a project.
constexpr uint64_t largest_picture_input = uint64_t{1} << 28;

// "c1e391", "grafico_c1e391.bin", "imagens/grafico_c1e391.png": the address.
bool address_of_name(const std::string& name, uint32_t& address);

// Reads data.xml (keys checked, each record once) and picks the entries
// names gives (all when empty), in the file's order.
int select_entries(const std::vector<std::string>& names, project_reading& reading, std::vector<size_t>& chosen);

// Reads a whole input (it may be empty); its identity joins inputs, so that
// no output of the job replaces it.
int read_input(const std::string& path, std::vector<uint8_t>& bytes, std::vector<file_identity>& inputs,
               uint64_t limit = largest_picture_input);

// The files a job reads besides its own inputs: data.xml and the project's ROM.
std::vector<file_identity> project_files(const project_reading& reading);

// The folder the outputs go to may be missing or a folder.
int check_folder(const char* folder);

struct planned_output {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Every output missing or a replaceable regular file that is neither the
// project's ROM nor an input, and no two of them one file.
int check_outputs(const std::vector<planned_output>& outputs, const std::string& rom_path,
                  const std::vector<file_identity>& inputs);

// Replaces the outputs, each whole, none before all are written beside their
// places (folder, when given, created first); report->written counts those replaced.
int write_outputs(const std::vector<planned_output>& outputs, const char* folder, pictures_report* report);
