#include "TestCertificate.h"

#include <QRandomGenerator>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Copies the memory BIO's contents and then frees the BIO, so the caller must not touch it
// afterwards.
QByteArray takeBio(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray bytes(data, size);
    BIO_free(bio);
    return bytes;
}

} // namespace

TestCertificate TestCertificate::make() {
    TestCertificate result;
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    if (!key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        return result;
    }
    // The value 2 selects X.509 version 3, which the extensions added below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert),
                     long(QByteArray::number(qint64(cert) & 0x7fffffff).toLong()));
    // Starting an hour back keeps the certificate valid when clocks differ slightly.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // The issuer is the subject, so the certificate signs itself.
    X509_set_issuer_name(cert, name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both the issuer and the subject are this certificate, so extension values are resolved
    // against it.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const char* extensions[][2] = {{"subjectAltName", "IP:127.0.0.1"},
                                   {"basicConstraints", "critical,CA:TRUE"}};
    for (const auto& [extName, value] : extensions) {
        if (X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &ctx, extName, value)) {
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }
    // Nothing is written out unless signing succeeds, so a failure leaves both PEM fields empty.
    if (X509_sign(cert, key, EVP_sha256()) > 0) {
        BIO* certBio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(certBio, cert);
        result.certificatePem = takeBio(certBio);
        BIO* keyBio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
        result.privateKeyPem = takeBio(keyBio);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return result;
}
