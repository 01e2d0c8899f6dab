#include "base/file_steps.h"
#include "base/files.h"

file_lock::~file_lock() { release_file_lock(*this); }

std::string lock_file_path(const std::string& file)
{
    size_t start = file_steps::name_start(file);
    return file.substr(0, start) + "." + file.substr(start) + file_steps::lock_suffix;
}
