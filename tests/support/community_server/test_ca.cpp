/*
 * Builds a self-signed CA and a server certificate signed by it, and returns them with the
 * server's key as PEM and DER text. For each certificate the order is key, basic fields, issuer,
 * extensions, signature; the signature comes last because it covers everything set before it. The
 * OpenSSL objects sit in unique_ptrs, so when check() throws, those already made are freed.
 */
#include "test_ca.hpp"

#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace velmora::testsupport {
namespace {

// Takes the OpenSSL free function as a template argument, so the pointer types need no deleter
// passed when they are constructed.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* pointer) const {
        Free(pointer);
    }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificate: ") + what);
    }
}

Key newKey() {
    // RSA rather than EC: Wine's certificate chain code verifies RSA signatures reliably.
    Key key(EVP_RSA_gen(2048));
    check(key != nullptr, "key generation");
    return key;
}

// Parses the value in OpenSSL's configuration syntax. The context supplies what some values refer
// to: "hash" is computed from the subject's public key, and "keyid" is copied from the issuer's
// subject key identifier. The key, and for "keyid" the issuer's own extension, must therefore
// already be in place.
void addExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so the original still has to be freed here.
    X509_EXTENSION_free(extension);
}

// Returns a certificate without issuer, extensions or signature; the caller adds those.
Certificate newCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    Certificate certificate(X509_new());
    check(certificate != nullptr, "certificate");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Validity begins an hour in the past, so a verifier whose clock lags a little still accepts
    // the certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7L * 24 * 3600);
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return certificate;
}

std::string pem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "certificate PEM");
    char* data = nullptr;
    // data points into memory owned by the BIO, so the text is copied before bio goes out of
    // scope.
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string pem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // A null cipher writes the key unencrypted, so loading it needs no passphrase.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "key PEM");
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string der(X509* certificate) {
    unsigned char* data = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, and the caller must release it
    // with OPENSSL_free.
    int size = i2d_X509(certificate, &data);
    check(size > 0, "certificate DER");
    std::string out(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    OPENSSL_free(data);
    return out;
}

}  // namespace

TestCertificates generateTestCertificates() {
    Key caKey = newKey();
    Certificate ca = newCertificate(caKey.get(), "Velmora Test Community CA", 1);
    // Issuer equal to subject, signed with its own key: that makes this the root.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // X509_sign returns the signature's size, zero on failure.
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signature");

    Key serverKey = newKey();
    Certificate server = newCertificate(serverKey.get(), "127.0.0.1", 2);
    // Must match the CA's subject exactly, since verifiers find the issuer by this name.
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage,
                 "critical,digitalSignature,keyEncipherment");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    addExtension(server.get(), ca.get(), NID_subject_alt_name,
                 "IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost");
    // Signed with the CA's key; the server's own key only supplies the public key inside.
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signature");

    return {pem(ca.get()), der(ca.get()), pem(server.get()), pem(serverKey.get())};
}

}  // namespace velmora::testsupport
