// Several files replaced as one job: the leftovers of killed runs of every
// file in the batch go (each folder read once), and nothing else does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>

#include "support/child_process.h"
#endif

#include "base/files.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

TEST(FileBatch, LeftoversOfEveryFileInTheBatchGoAndOthersStay)
{
    scratch_folder folder;
    fs::create_directory("a");
    // A name that itself ends like a process id, beside plain ones, in two folders.
    const std::vector<std::string> names = {"a/one.bin", "a/tile.123", "root.bin"};
    std::vector<std::string> gone;
    std::vector<std::string> staying = {
        "a/.unrelated.bin.gmtools-tmp",  // of a file the batch does not write
        ".one.bin.gmtools-tmp",          // of a one.bin in another folder
    };
    for (const std::string& name : names) {
        const size_t slash = name.find('/');
        const std::string where = slash == std::string::npos ? "" : name.substr(0, slash + 1);
        const std::string file = name.substr(where.size());
        gone.push_back(where + "." + file + ".gmtools-tmp");  // of an older version
#if !defined(_WIN32)
        gone.push_back(where + "." + file + "." + std::to_string(gone_process_id()) + ".gmtools-tmp");
        staying.push_back(where + "." + file + "." + std::to_string(getppid()) + ".gmtools-tmp");  // a live run's
#endif
    }
    for (const std::string& leftover : gone)
        write_file(leftover, bytes(10, 0xAB));
    for (const std::string& live : staying)
        write_file(live, bytes(10, 0xCD));
    const bytes content = {1, 2, 3};
    std::vector<file_replacement> files;
    for (const std::string& name : names)
        files.push_back({name, content.data(), content.size()});
    size_t replaced = 0;
    size_t failed = 0;
    ASSERT_EQ(replace_files_atomically(files, &replaced, &failed), replace_done);
    EXPECT_EQ(replaced, names.size());
    for (const std::string& name : names)
        EXPECT_EQ(read_file(name), content) << name;
    for (const std::string& leftover : gone)
        EXPECT_FALSE(fs::exists(fs::symlink_status(leftover))) << leftover;
    for (const std::string& live : staying)
        EXPECT_EQ(read_file(live), bytes(10, 0xCD)) << live;
}

}  // namespace
