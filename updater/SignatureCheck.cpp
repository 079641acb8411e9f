/*
 * Verifies Ed25519 signatures through OpenSSL's one-shot EVP_DigestVerify, over a buffer or over a
 * file's whole contents. The key and context are held in unique_ptrs with custom deleters, so
 * every early return frees them.
 */
#include "SignatureCheck.h"

#include <QFile>

#include <memory>
#include <openssl/evp.h>

namespace {

constexpr qsizetype PublicKeySize = 32;
constexpr qsizetype SignatureSize = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

} // namespace

bool verifyEd25519(const QByteArray& publicKey, QByteArrayView data, const QByteArray& signature) {
    // Sizes are checked first, so OpenSSL never sees a truncated key or signature.
    if (publicKey.size() != PublicKeySize || signature.size() != SignatureSize)
        return false;
    // The raw 32 bytes are imported directly; a key OpenSSL rejects yields null and the check
    // fails.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        size_t(publicKey.size())));
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest type is null and signing happens in the
    // single DigestVerify call.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Empty data gets a valid non-null pointer with length 0, instead of relying on what an empty
    // view's data() returns.
    static const unsigned char nothing = 0;
    const auto* bytes = data.isEmpty() ? &nothing : reinterpret_cast<const unsigned char*>(data.data());
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), bytes, size_t(data.size())) == 1;
}

bool verifyFileSignature(const QByteArray& publicKey, const QString& filePath, const QByteArray& signature) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // An empty file can't be mapped, so it is checked as empty data.
    if (file.size() == 0)
        return verifyEd25519(publicKey, QByteArrayView(), signature);
    // Ed25519 signs the message as a whole, so the file is mapped rather than streamed.
    const uchar* mapped = file.map(0, file.size());
    // When mapping fails, the whole file is read into memory instead.
    if (!mapped)
        return verifyEd25519(publicKey, file.readAll(), signature);
    const bool valid = verifyEd25519(publicKey, QByteArrayView(mapped, file.size()), signature);
    // The mapping is released only after verification has finished reading it.
    file.unmap(const_cast<uchar*>(mapped));
    return valid;
}
