#pragma once
// Ciphers of the option files: AES-256-CBC over whole files, and the DES scheme of
// single fields.
#include <QByteArray>
#include <QIODevice>
#include <QString>

// Whole-stream encryption with a passphrase. The cipher stream holds a header (magic,
// format version, key-derivation rounds and salt), the random IV and the AES-256-CBC
// cipher text with PKCS#7 padding and an HMAC-SHA256 tag over all of it; the keys are
// PBKDF2-HMAC-SHA256 of the passphrase.
class TDesUtil {
public:
    TDesUtil() = delete;
    // Both streams are set to position 0; the whole plain stream is encrypted into the
    // cipher stream, which is set back to 0. False on any failure.
    static bool EntryptStream(QIODevice& plain, QIODevice& cipher, const QString& password);
    // The reverse; the plain stream is left at position 0. False on any failure,
    // including a wrong passphrase that the padding check catches.
    static bool DecryptStream(QIODevice& plain, QIODevice& cipher, const QString& password);
    // The same over the UTF-16 text; the cipher text is Base64. Empty on failure.
    static QString EncryptString(const QString& text, const QString& password);
    static QString DecryptString(const QString& text, const QString& password);

    static QByteArray EncryptBytes(const QByteArray& plain, const QString& password);
    // Raises ETavrenError when the bytes are no cipher text of ours or the passphrase is wrong.
    static QByteArray DecryptBytes(const QByteArray& cipher, const QString& password);
};

// DES (ECB) of single fields, written as upper-case hexadecimal. The key is the low
// bytes of the first eight characters of the key text (padded with NUL characters).
// Only characters up to code 255 survive; the high byte of others is dropped.
// Raise Exception with the scheme's messages on bad input.
QString DesEncryptText(const QString& text, const QString& keyText);
QString DesDecryptText(const QString& hexText, const QString& keyText);

// Bytes from the system's cryptographic random source, for keys and secrets. Raises
// ETavrenError when none are available.
QByteArray CryptoRandomBytes(int count);
