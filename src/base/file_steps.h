// The steps that replacing one file and replacing several share (POSIX): the
// test hook, a file's folder, flushing a folder, and writing a whole buffer.
#pragma once

#if !defined(_WIN32)

#include <cstddef>
#include <cstdint>
#include <string>

namespace file_steps {

// Test builds only: stops the process (SIGSTOP) before a step that changes the
// disk when GMTOOLS_TEST_STOP_BEFORE_WRITE is set. Release builds do nothing.
void stop_for_test();

// The folder of file with its last separator ("." when it has none).
std::string folder_of(const std::string& file);

// Flushes the folder of file, so that a rename in it survives a power loss.
void flush_folder(const std::string& file);

// Writes count bytes to fd in blocks, each after the test hook. False on a
// failed or short write.
bool write_all(int fd, const uint8_t* bytes, size_t count);

}  // namespace file_steps

#endif
