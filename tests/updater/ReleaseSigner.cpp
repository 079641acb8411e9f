/*
 * Holds one Ed25519 key pair, made in the constructor and freed in the destructor. publicKey, sign
 * and privateKeyPem each read that key through OpenSSL. Each returns an empty array when the key
 * is missing or its library call fails.
 */
#include "ReleaseSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

ReleaseSigner::ReleaseSigner() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    if (ctx && EVP_PKEY_keygen_init(ctx) == 1)
        EVP_PKEY_keygen(ctx, &m_key);
    EVP_PKEY_CTX_free(ctx);
}

ReleaseSigner::~ReleaseSigner() {
    EVP_PKEY_free(m_key);
}

QByteArray ReleaseSigner::publicKey() const {
    QByteArray key(32, '\0');
    size_t size = size_t(key.size());
    if (!m_key ||
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(key.data()), &size) != 1)
        return QByteArray();
    // Trims to the length OpenSSL wrote back, which is 32 bytes for an Ed25519 key.
    return key.left(qsizetype(size));
}

QByteArray ReleaseSigner::sign(const QByteArray& data) const {
    QByteArray signature(64, '\0');
    size_t size = size_t(signature.size());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 signs the whole message in one EVP_DigestSign call, so the init passes no digest
    // type.
    const bool ok =
        ctx && m_key && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key) == 1 &&
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? signature.left(qsizetype(size)) : QByteArray();
}

QByteArray ReleaseSigner::privateKeyPem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    QByteArray pem;
    if (bio && m_key && PEM_write_bio_PrivateKey(bio, m_key, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The PEM text is copied out of the memory BIO before BIO_free releases it.
        pem = QByteArray(data, size);
    }
    BIO_free(bio);
    return pem;
}
