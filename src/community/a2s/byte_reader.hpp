#pragma once

// A cursor over bytes that a server sent. Every read checks what is left first: a read that
// would run past the end takes nothing, leaves the cursor where it was and says so, so that a
// cut or lying reply can never be read beyond its last byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmora {

class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes, std::size_t at = 0)
        : bytes_(bytes), at_(at < bytes.size() ? at : bytes.size()) {}

    std::size_t position() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }

    bool byte(std::uint8_t& out) {
        if (left() < 1) {
            return false;
        }
        out = static_cast<std::uint8_t>(bytes_[at_++]);
        return true;
    }

    // An unsigned little-endian number of `size` bytes, at most eight.
    bool little(std::size_t size, std::uint64_t& out) {
        if (size > 8 || left() < size) {
            return false;
        }
        out = 0;
        for (std::size_t i = 0; i < size; ++i) {
            out |= std::uint64_t{static_cast<std::uint8_t>(bytes_[at_ + i])} << (8 * i);
        }
        at_ += size;
        return true;
    }

    bool bytes(std::size_t size, std::string_view& out) {
        if (left() < size) {
            return false;
        }
        out = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }

    bool skip(std::size_t size) {
        std::string_view ignored;
        return bytes(size, ignored);
    }

    // A text ended by a 00 byte, which is read but not part of the text.
    bool terminated(std::string_view& out) {
        const std::size_t end = bytes_.find('\0', at_);
        if (end == std::string_view::npos) {
            return false;
        }
        out = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }

    // A text after a one-byte length.
    bool counted(std::string_view& out) {
        const std::size_t start = at_;
        std::uint8_t size = 0;
        if (byte(size) && bytes(size, out)) {
            return true;
        }
        at_ = start;
        return false;
    }

    // Everything that is left.
    std::string_view rest() {
        const std::string_view out = bytes_.substr(at_);
        at_ = bytes_.size();
        return out;
    }

  private:
    std::string_view bytes_;
    std::size_t at_;
};

}  // namespace velmora
