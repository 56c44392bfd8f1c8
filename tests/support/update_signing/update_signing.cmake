# Key pairs and signatures for the tests of signed updates, made at build time with the same
# openssl commands the README gives community admins. Nothing is kept in the source tree.
find_program(VELMORA_OPENSSL openssl REQUIRED NO_CMAKE_FIND_ROOT_PATH)

# <folder>/<name>.pem, the private key, and <folder>/<name>.pub.b64, its public key as the
# updatePublicKey build setting takes it. `curve` is P-256, or another to test a refusal.
function(velmora_test_key_pair target folder name curve)
    set(key "${folder}/${name}.pem")
    add_custom_command(OUTPUT "${key}" "${folder}/${name}.pub.b64"
        COMMAND "${VELMORA_OPENSSL}" genpkey -algorithm EC -pkeyopt "ec_paramgen_curve:${curve}"
            -out "${key}"
        COMMAND "${VELMORA_OPENSSL}" pkey -in "${key}" -pubout -outform DER
            -out "${folder}/${name}.pub.der"
        COMMAND "${VELMORA_OPENSSL}" base64 -A -in "${folder}/${name}.pub.der"
            -out "${folder}/${name}.pub.b64"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${key}" "${folder}/${name}.pub.b64")
endfunction()

# <output>.b64: the Base64 signature of `file` made with the key <folder>/<keyName>.pem, as
# the manifest's "signature" key takes it.
function(velmora_test_signature target folder keyName file output)
    add_custom_command(OUTPUT "${output}.b64"
        COMMAND "${VELMORA_OPENSSL}" dgst -sha256 -sign "${folder}/${keyName}.pem" -out "${output}"
            "${file}"
        COMMAND "${VELMORA_OPENSSL}" base64 -A -in "${output}" -out "${output}.b64"
        DEPENDS "${folder}/${keyName}.pem" "${file}"
        VERBATIM)
    add_custom_target(${target} DEPENDS "${output}.b64")
endfunction()
