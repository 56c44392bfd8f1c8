#include "core/read_file.hpp"

#include <array>
#include <fstream>

#include "core/utf8.hpp"

namespace velmora {

Result<std::string> readWholeFile(const std::filesystem::path& file, std::size_t limit) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Failure{"не удалось открыть файл " + pathToUtf8(file), ErrorKind::notFound};
    }
    // Read in pieces rather than sized up front: the size a file reports can change under us
    // and special files report none.
    std::string content;
    std::array<char, 64 * 1024> buffer;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        auto got = static_cast<std::size_t>(in.gcount());
        if (content.size() + got > limit) {
            return Failure{
                "файл " + pathToUtf8(file) + " больше " + std::to_string(limit) + " байт",
                ErrorKind::invalidInput};
        }
        content.append(buffer.data(), got);
    }
    if (in.bad()) {
        return Failure{"не удалось прочитать файл " + pathToUtf8(file), ErrorKind::io};
    }
    return content;
}

}  // namespace velmora
