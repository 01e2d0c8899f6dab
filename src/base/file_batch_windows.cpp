#include "base/files.h"

// One file at a time: each is flushed and moved into place by the system's own call.
replace_status replace_files_atomically(const std::vector<file_replacement>& files, size_t* replaced,
                                        size_t* failed)
{
    if (replaced)
        *replaced = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const file_replacement& file = files[i];
        replace_status status = replace_file_atomically(file.path, file.bytes, file.count);
        if (status != replace_done) {
            if (failed)
                *failed = i;
            return status;
        }
        if (replaced)
            ++*replaced;
    }
    return replace_done;
}
