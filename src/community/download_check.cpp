#include "community/download_check.hpp"

#include <algorithm>

#include "platform/sha256.hpp"

namespace velmora {

Status Sha256Check::check(const std::filesystem::path& file) const {
    Result<std::string> actual = platform::sha256OfFile(file);
    if (!actual) {
        return actual.failure();
    }
    auto sameDigit = [](char a, char b) {
        return a == b || (b >= 'A' && b <= 'F' && a == b - 'A' + 'a');
    };
    if (!std::equal(actual->begin(), actual->end(), expected_.begin(), expected_.end(),
                    sameDigit)) {
        return Failure{"обновление повреждено: контрольная сумма не совпадает"};
    }
    return {};
}

}  // namespace velmora
