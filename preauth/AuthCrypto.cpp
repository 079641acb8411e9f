/*
 * Implements the sealing scheme with OpenSSL. Each call derives a 32-byte AES key by HKDF-SHA256
 * from the crypt key and the salt. It then runs AES-256-GCM, feeding the login as additional data
 * before the password. sealPassword draws a fresh salt and nonce and throws on any library
 * failure. openPassword returns nothing on wrong sizes or any failure, a tag mismatch included.
 * Contexts are held in unique_ptr with their free functions, so every return path releases them.
 */
#include "AuthCrypto.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace authcrypto {

namespace {

constexpr int KeySize = 32;
constexpr char HkdfInfo[] = "Domarix sign-in v1";

using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* bytes(const QByteArray& a) {
    return reinterpret_cast<const unsigned char*>(a.constData());
}
unsigned char* bytes(QByteArray& a) {
    return reinterpret_cast<unsigned char*>(a.data());
}

std::optional<QByteArray> deriveKey(const QByteArray& cryptKey, const QByteArray& salt) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr), EVP_PKEY_CTX_free);
    QByteArray key(KeySize, '\0');
    size_t keyLen = key.size();
    // Every step must succeed and keyLen must come back as exactly 32; anything else gives no key.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), bytes(salt), salt.size()) <= 0 ||
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), bytes(cryptKey), cryptKey.size()) <= 0 ||
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(HkdfInfo),
                                    sizeof(HkdfInfo) - 1) <= 0 ||
        EVP_PKEY_derive(ctx.get(), bytes(key), &keyLen) <= 0 || keyLen != size_t(KeySize))
        return std::nullopt;
    return key;
}

QByteArray randomBytes(int n) {
    QByteArray out(n, '\0');
    // RAND_bytes signals success only with 1; anything else throws rather than sealing with
    // unfilled zero bytes.
    if (RAND_bytes(bytes(out), n) != 1)
        throw std::runtime_error("no random bytes for the sign-in exchange");
    return out;
}

} // namespace

SealedPassword sealPassword(const QByteArray& cryptKey, const QByteArray& login, const QByteArray& password) {
    SealedPassword out;
    out.salt = randomBytes(SaltSize);
    out.nonce = randomBytes(NonceSize);
    const auto key = deriveKey(cryptKey, out.salt);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Room for the cipher text and the tag, since GCM output is as long as its input: a 10-byte
    // password needs 10 + 16 = 26 bytes.
    QByteArray cipher(password.size() + TagSize, '\0');
    int len = 0;
    int total = 0;
    // The cipher is chosen first without a key so the nonce length can be set to 12 before key and
    // nonce are given. The update with a null output feeds the login only as authenticated data.
    bool ok = key && ctx &&
              EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(out.nonce)) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(login), login.size()) == 1;
    ok = ok && EVP_EncryptUpdate(ctx.get(), bytes(cipher), &len, bytes(password), password.size()) == 1;
    total = len;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), bytes(cipher) + total, &len) == 1;
    total += len;
    // The tag is written right after the cipher text, which gives the layout cipher text then tag.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, bytes(cipher) + total) == 1;
    if (!ok)
        throw std::runtime_error("cannot seal the password for the sign-in exchange");
    // Cut to the bytes actually written plus the tag.
    cipher.resize(total + TagSize);
    out.sealed = cipher;
    return out;
}

std::optional<QByteArray> openPassword(const QByteArray& cryptKey, const QByteArray& login,
                                       const SealedPassword& in) {
    // Wrong sizes are refused before any crypto work; a sealed value of exactly 16 bytes is an
    // empty password.
    if (in.salt.size() != SaltSize || in.nonce.size() != NonceSize || in.sealed.size() < TagSize)
        return std::nullopt;
    const auto key = deriveKey(cryptKey, in.salt);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const int cipherLen = in.sealed.size() - TagSize;
    QByteArray tag = in.sealed.right(TagSize);
    // One spare byte keeps the buffer non-empty even when the cipher text is empty, as for an
    // empty password.
    QByteArray plain(cipherLen + 1, '\0');
    int len = 0;
    int total = 0;
    bool ok = key && ctx &&
              EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(*key), bytes(in.nonce)) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(login), login.size()) == 1;
    ok = ok && EVP_DecryptUpdate(ctx.get(), bytes(plain), &len, bytes(in.sealed), cipherLen) == 1;
    total = len;
    // The expected tag must be set before DecryptFinal, which is where GCM checks it; a mismatch
    // fails there and no plain text is returned.
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, bytes(tag)) == 1;
    ok = ok && EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + total, &len) == 1;
    if (!ok)
        return std::nullopt;
    // For GCM the final call adds no bytes, so the length is what the update wrote: 26 sealed
    // bytes give 10.
    plain.resize(total + len);
    return plain;
}

} // namespace authcrypto
