#pragma once

#include <string>

namespace velmora::testsupport {

// A certificate authority made for one run and the loopback server certificate it signed.
// Nothing outlives the run, so no key is ever kept anywhere a later run could trust.
struct TestCertificates {
    std::string caPem;
    std::string caDer;
    std::string serverCertificatePem;
    std::string serverKeyPem;
};

// The server certificate names 127.0.0.1 (as address and as DNS name, which some TLS stacks
// match) and localhost.
TestCertificates generateTestCertificates();

}  // namespace velmora::testsupport
