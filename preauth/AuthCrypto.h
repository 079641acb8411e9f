// How the sign-in exchange protects the password; shared by the preauth library and the portal server.
//
// The client posts an application/x-www-form-urlencoded body with the fields below. The password is
// sealed with AES-256-GCM: the key is HKDF-SHA256 of the shared crypt key (UTF-8) with a random
// 16-byte salt and the info text "Domarix sign-in v1"; the nonce is 12 random bytes; the login
// (UTF-8) is the additional authenticated data, so a sealed password cannot be replayed under another
// login; the 16-byte tag follows the cipher text. Salt, nonce and sealed password travel as hex.
#pragma once

#include <QByteArray>
#include <optional>

namespace authcrypto {

// The crypt key both ends use when none is configured: 16 letters and digits.
inline constexpr const char* DefaultCryptKey = "Vx7Kp2Qm9Rt4Wz6N";

// Form field names of the sign-in request.
inline constexpr const char* FieldVersion = "v";
inline constexpr const char* FieldLogin = "login";
inline constexpr const char* FieldSalt = "salt";
inline constexpr const char* FieldNonce = "nonce";
inline constexpr const char* FieldPassword = "pass";

// Value of FieldVersion for this scheme.
inline constexpr const char* SchemeVersion = "1";

inline constexpr int SaltSize = 16;
inline constexpr int NonceSize = 12;
inline constexpr int TagSize = 16;

struct SealedPassword {
    QByteArray salt;
    QByteArray nonce;
    QByteArray sealed; // cipher text followed by the tag
};

// Seals the password with fresh random salt and nonce. Throws std::runtime_error when the crypto
// library fails (no random source).
SealedPassword sealPassword(const QByteArray& cryptKey, const QByteArray& login, const QByteArray& password);

// Opens a sealed password; no value when the key, the login or any byte does not match.
std::optional<QByteArray> openPassword(const QByteArray& cryptKey, const QByteArray& login,
                                       const SealedPassword& sealed);

} // namespace authcrypto
