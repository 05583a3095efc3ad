#include "core/settings/PasswordDigest.h"

#include <cstring>

// The plain SHA-256 state can be copied as a value, so each round starts from
// the keyed inner and outer states instead of hashing the pads again or
// duplicating a context on the heap (as PKCS5_PBKDF2_HMAC does three times a
// round, which dominates its time wherever allocation is slow).
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "platform/base/Exception.h"

namespace {

constexpr std::size_t BlockBytes = 64;

struct KeyedStates {
    SHA256_CTX inner;
    SHA256_CTX outer;
};

bool Keyed(const std::string& password, KeyedStates& states)
{
    unsigned char key[BlockBytes] = {};
    if (password.size() > BlockBytes)
        SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), key);
    else
        std::memcpy(key, password.data(), password.size());
    unsigned char pad[BlockBytes];
    bool ok = true;
    for (std::size_t i = 0; i < BlockBytes; ++i) pad[i] = key[i] ^ 0x36;
    ok = ok && SHA256_Init(&states.inner) == 1 && SHA256_Update(&states.inner, pad, BlockBytes) == 1;
    for (std::size_t i = 0; i < BlockBytes; ++i) pad[i] = key[i] ^ 0x5c;
    ok = ok && SHA256_Init(&states.outer) == 1 && SHA256_Update(&states.outer, pad, BlockBytes) == 1;
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    return ok;
}

// The outer hash of the inner digest, in place.
bool Outer(const KeyedStates& states, unsigned char u[PasswordDigestBytes])
{
    SHA256_CTX c = states.outer;
    bool ok = SHA256_Update(&c, u, PasswordDigestBytes) == 1 && SHA256_Final(u, &c) == 1;
    OPENSSL_cleanse(&c, sizeof c);
    return ok;
}

}  // namespace

void PasswordDigest(const std::string& password, const unsigned char* salt, std::size_t saltLength, int iterations,
                    unsigned char out[PasswordDigestBytes])
{
    KeyedStates states;
    unsigned char u[PasswordDigestBytes];
    const unsigned char firstBlock[4] = {0, 0, 0, 1};
    bool ok = iterations >= 1 && Keyed(password, states);
    SHA256_CTX c = states.inner;
    ok = ok && SHA256_Update(&c, salt, saltLength) == 1 && SHA256_Update(&c, firstBlock, sizeof firstBlock) == 1 &&
         SHA256_Final(u, &c) == 1 && Outer(states, u);
    if (ok) std::memcpy(out, u, PasswordDigestBytes);
    for (int round = 1; ok && round < iterations; ++round) {
        c = states.inner;
        ok = SHA256_Update(&c, u, PasswordDigestBytes) == 1 && SHA256_Final(u, &c) == 1 && Outer(states, u);
        for (std::size_t i = 0; i < PasswordDigestBytes; ++i) out[i] ^= u[i];
    }
    OPENSSL_cleanse(&c, sizeof c);
    OPENSSL_cleanse(&states, sizeof states);
    OPENSSL_cleanse(u, sizeof u);
    if (!ok) {
        OPENSSL_cleanse(out, PasswordDigestBytes);
        throw Exception("Password hashing failed");
    }
}
