/*
 * Checks an ECDSA P-256 signature over a file's SHA-256 digest. The file is hashed first, then the
 * DER key is imported and the DER signature is unpacked into the fixed 64-byte layout that
 * BCryptVerifySignature takes. A failure is returned only when hashing fails; a key or signature
 * that cannot be decoded gives false, just like one that does not match.
 */
#include "platform/file_signature.hpp"

#include <windows.h>

#include <array>
#include <bcrypt.h>
#include <cstring>
#include <wincrypt.h>

#include "platform/sha256.hpp"

namespace velmora::platform {
namespace {

// P-256 numbers are 256 bits long, so r and s take 32 bytes each.
constexpr std::size_t coordinateBytes = 32;

// What CryptDecodeObjectEx allocated.
template <class T>
struct Decoded {
    T* value = nullptr;
    // LocalFree accepts null, so a decode that failed needs no special case.
    ~Decoded() { LocalFree(value); }
};

struct Key {
    BCRYPT_KEY_HANDLE handle = nullptr;
    ~Key() {
        if (handle != nullptr) {
            BCryptDestroyKey(handle);
        }
    }
};

// The decoded structure's inner pointers lead into the same allocated block, so they are valid
// only as long as `out` lives.
template <class T>
bool decode(LPCSTR type, std::span<const unsigned char> der, Decoded<T>& out) {
    DWORD size = 0;
    return CryptDecodeObjectEx(X509_ASN_ENCODING, type, der.data(), static_cast<DWORD>(der.size()),
                               CRYPT_DECODE_ALLOC_FLAG, nullptr, &out.value, &size) != FALSE;
}

// The DER `1.2.840.10045.3.1.7` (prime256v1) that names the curve in a P-256 key.
constexpr std::array<unsigned char, 10> p256Curve{0x06, 0x08, 0x2A, 0x86, 0x48,
                                                  0xCE, 0x3D, 0x03, 0x01, 0x07};

bool importP256Key(std::span<const unsigned char> der, Key& key) {
    Decoded<CERT_PUBLIC_KEY_INFO> info;
    // The order matters: info.value may be read only after decode succeeds, and the parameter
    // length must match before memcmp reads that many bytes. Keys on other curves are refused
    // here.
    if (!decode(X509_PUBLIC_KEY_INFO, der, info) ||
        std::strcmp(info.value->Algorithm.pszObjId, szOID_ECC_PUBLIC_KEY) != 0 ||
        info.value->Algorithm.Parameters.cbData != p256Curve.size() ||
        std::memcmp(info.value->Algorithm.Parameters.pbData, p256Curve.data(), p256Curve.size()) !=
            0) {
        return false;
    }
    return CryptImportPublicKeyInfoEx2(X509_ASN_ENCODING, info.value, 0, nullptr, &key.handle) !=
           FALSE;
}

// Copies an unsigned little-endian integer into `out` as a big-endian number of exactly
// `coordinateBytes`; false when it does not fit.
bool bigEndian(const CRYPT_UINT_BLOB& value, unsigned char* out) {
    // Bytes beyond the 32nd are the most significant ones, so they may be dropped only when zero.
    for (DWORD i = coordinateBytes; i < value.cbData; ++i) {
        if (value.pbData[i] != 0) {
            return false;
        }
    }
    for (DWORD i = 0; i < coordinateBytes; ++i) {
        // Short values get leading zeros: the bytes 02 01, meaning 0x0102, put 02 in out[31], 01
        // in out[30] and zeros before them.
        out[coordinateBytes - 1 - i] = i < value.cbData ? value.pbData[i] : 0;
    }
    return true;
}

}  // namespace

Result<bool> verifyFileSignature(const std::filesystem::path& file,
                                 std::span<const unsigned char> publicKey,
                                 std::span<const unsigned char> signature) {
    Result<Sha256Digest> digest = sha256DigestOfFile(file);
    if (!digest) {
        return digest.failure();
    }
    Key key;
    Decoded<CERT_ECC_SIGNATURE> decoded;
    // CNG wants the two numbers side by side, where the file holds them as DER.
    std::array<unsigned char, 2 * coordinateBytes> rs;
    // The checks run left to right and stop at the first that fails, so decoded.value is not
    // touched unless decode filled it. r fills the first half of rs, s the second.
    if (!importP256Key(publicKey, key) || !decode(X509_ECC_SIGNATURE, signature, decoded) ||
        !bigEndian(decoded.value->r, rs.data()) ||
        !bigEndian(decoded.value->s, rs.data() + coordinateBytes)) {
        return false;
    }
    return BCRYPT_SUCCESS(BCryptVerifySignature(key.handle, nullptr, digest->data(),
                                                static_cast<ULONG>(digest->size()), rs.data(),
                                                static_cast<ULONG>(rs.size()), 0));
}

}  // namespace velmora::platform
