// Saves a large file through writeFileAtomically, for a test that ends this process in the
// middle of the write. Reads the file's path (UTF-8) from standard input, writes `largeSaveSize`
// bytes of 'n' to it and then says "saved" on standard output.
#include <iostream>
#include <iterator>
#include <string>

#include "core/utf8.hpp"
#include "large_save.hpp"
#include "platform/write_file_atomically.hpp"

int main() {
    std::string path((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const std::string bytes(velmora::testsupport::largeSaveSize, 'n');
    velmora::Status saved =
        velmora::platform::writeFileAtomically(velmora::pathFromUtf8(path), bytes);
    std::cout << (saved ? "saved" : saved.error()) << std::endl;
    return saved ? 0 : 1;
}
