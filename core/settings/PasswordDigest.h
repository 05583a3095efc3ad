#pragma once
// PBKDF2-HMAC-SHA256 of a password, first 32-byte block: the same bytes as
// OpenSSL's PKCS5_PBKDF2_HMAC, without its memory allocations in every round.
#include <cstddef>
#include <string>

constexpr std::size_t PasswordDigestBytes = 32;

void PasswordDigest(const std::string& password, const unsigned char* salt, std::size_t saltLength, int iterations,
                    unsigned char out[PasswordDigestBytes]);
