#pragma once

#include <QByteArray>

#include <openssl/types.h>

// An Ed25519 key pair made at run time, for signing test releases.
class ReleaseSigner {
public:
    ReleaseSigner();
    ~ReleaseSigner();
    ReleaseSigner(const ReleaseSigner&) = delete;
    ReleaseSigner& operator=(const ReleaseSigner&) = delete;

    // The raw 32-byte public key.
    QByteArray publicKey() const;
    // The 64-byte detached signature of the data.
    QByteArray sign(const QByteArray& data) const;
    // The private key in PEM form, as the release script reads it.
    QByteArray privateKeyPem() const;

private:
    EVP_PKEY* m_key = nullptr;
};
