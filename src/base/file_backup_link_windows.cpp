#include "base/files.h"

// No hard link is made on Windows: the backup is a whole copy.
replace_status link_file_atomically(const std::string&, const std::string&, const std::vector<uint8_t>&)
{
    return replace_no_link;
}
