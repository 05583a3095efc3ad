/*
 * Turns a password into the text kept in the settings field and checks entries against it. Setting
 * a password draws a fresh salt, derives a digest and writes marker, salt and digest as one
 * string. Checking reads the salt back out of the field, repeats the derivation and compares
 * digests. The field's first byte and its shape decide whether it counts as empty, hashed or
 * legacy plain text.
 */
#include "core/settings/SecurityPrefs.h"

#include <cstring>
#include <string>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "core/settings/PasswordDigest.h"
#include "platform/base/Exception.h"
#include "platform/base/TextCodec.h"

namespace {

// Field layout of a hash: marker, 16 salt characters, 43 hash characters,
// zero: exactly the 64 bytes of the field. The salt characters themselves are
// the PBKDF2 salt (96 random bits in base64), so no decoding is needed.
constexpr char Marker[] = "$Q1$";
constexpr std::size_t MarkerLength = sizeof(Marker) - 1;
constexpr std::size_t SaltRandomBytes = 12;
constexpr std::size_t SaltLength = 16;
constexpr std::size_t DigestLength = 43;
constexpr std::size_t HashLength = MarkerLength + SaltLength + DigestLength;
// 4 + 16 + 43 = 63 characters, which leaves the last byte of the field for the zero.
static_assert(HashLength == std::size_t(SecurityPrefs::MaxPasswordLength));
constexpr int Iterations = 600000;

constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 without padding.
std::string Base64(const unsigned char* data, std::size_t n)
{
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Fewer than 6 bits wait here, so at most 13 matter; older ones may shift out of the top.
        acc = (acc << 8) | data[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += Base64Chars[(acc >> bits) & 0x3F];
        }
    }
    // 12 salt bytes divide evenly into 16 characters; a 32-byte digest leaves 4 bits, padded with
    // zeros into the 43rd.
    if (bits > 0) out += Base64Chars[(acc << (6 - bits)) & 0x3F];
    return out;
}

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::string Digest(const std::string& password, const char* salt)
{
    unsigned char out[PasswordDigestBytes];
    PasswordDigest(password, reinterpret_cast<const unsigned char*>(salt), SaltLength, Iterations, out);
    std::string text = Base64(out, PasswordDigestBytes);
    OPENSSL_cleanse(out, sizeof out);
    return text;
}

void StoreHash(char* field, const std::string& password)
{
    unsigned char random[SaltRandomBytes];
    // Thrown before the field is written, so the previous password stays in force.
    if (RAND_bytes(random, int(sizeof random)) != 1) throw Exception("No random salt available");
    std::string salt = Base64(random, sizeof random);
    WriteTextField(field, SecurityPrefs::PasswordSize, Marker + salt + Digest(password, salt.data()));
}

}  // namespace

bool SecurityPrefs::IsPasswordHashed() const
{
    // The whole shape must match, so a legacy password that merely begins with the marker still
    // counts as plain.
    if (std::memcmp(Password, Marker, MarkerLength) != 0) return false;
    for (std::size_t i = MarkerLength; i < HashLength; ++i)
        if (!IsBase64Char(Password[i])) return false;
    return Password[HashLength] == 0;
}

bool SecurityPrefs::SetPassword(AnsiString& text)
{
    text = CutUtf8(text, MaxPasswordLength);
    if (text.empty()) {
        ClearPassword();
        return true;
    }
    StoreHash(Password, text);
    return true;
}

bool SecurityPrefs::CheckPassword(const AnsiString& text) const
{
    if (!HasPassword()) return text.empty();
    if (!IsPasswordHashed()) return ReadTextField(Password, PasswordSize) == text;
    std::string digest = Digest(text, Password + MarkerLength);
    // Compares in time that does not depend on where the digests differ.
    return CRYPTO_memcmp(digest.data(), Password + MarkerLength + SaltLength, DigestLength) == 0;
}

void SecurityPrefs::ClearPassword() { OPENSSL_cleanse(Password, PasswordSize); }

void SecurityPrefs::UpgradeLegacyPassword()
{
    // Hashing a hash would lock the user out, so repeated calls change nothing.
    if (!HasPassword() || IsPasswordHashed()) return;
    // Not cut again: a legacy text decoded from Windows-1250 may have grown
    // beyond 63 bytes, and it must still unlock.
    std::string plain = ReadTextField(Password, PasswordSize);
    StoreHash(Password, plain);
    OPENSSL_cleanse(plain.data(), plain.size());
}
