/*
 * Enciphers bytes, streams and strings under a passphrase with AES-256-CBC, and separately turns
 * text into DES blocks written as hex. AES output carries its version, round count, salt and IV in
 * a header, so deciphering needs only the passphrase. EncryptBytes and DecryptBytes throw on
 * failure; the stream and string methods around them catch std::exception, log it and return false
 * or an empty string. Derived keys and writing salts are shared by the whole process through one
 * locked cache. The DES pair uses neither salt nor tag and lets its exceptions through.
 */
#include "Tavren/Tavren.EncryptUtils.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"

#include <QtEndian>
#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QMutex>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// Four characters without a final zero, so every use passes the length 4.
constexpr char kMagic[4] = {'W', 'F', 'S', 'O'};
// Version 2 appends an HMAC-SHA256 tag over everything before it, so that a damaged or
// altered file is refused instead of deciphered into garbage; version 1 is still read.
constexpr quint8 kFormatVersion = 2;
constexpr quint8 kUntaggedVersion = 1;
constexpr int kTagSize = 32;
// Written into each header, so data made with another count stays readable within the bound
// DecryptBytes sets, ten times this number.
constexpr quint32 kKdfRounds = 100000;
constexpr int kSaltSize = 16;
constexpr int kIvSize = 16;
constexpr int kKeySize = 32;
// 4 + 1 + 4 + 16 + 16 = 41 bytes. DecryptBytes reads the version at offset 4, the rounds at 5, the
// salt at 9 and the IV at 25; a change of layout must be made there too.
constexpr int kHeaderSize = 4 + 1 + 4 + kSaltSize + kIvSize;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    // The pointer carries its deleter, so the context is freed on every way out, a throw included.
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw ETavrenError(QStringLiteral("Cipher context unavailable."));
    return ctx;
}

// Derived keys of this process. A derivation costs tens of milliseconds by design, and
// option files are written and read again and again under the same passphrase, so each
// (passphrase, salt, rounds) pair is derived once. The entries are as secret as the
// passphrases the process already holds; the number of them is bounded.
class TKeyCache {
public:
    static TKeyCache& Instance()
    {
        static TKeyCache cache;
        return cache;
    }

    // The cipher key, followed by the tag key when `size` asks for both.
    QByteArray Derive(const QString& password, const QByteArray& salt, quint32 rounds, int size)
    {
        const QByteArray pass = password.toUtf8();
        // The size is part of the id, so a 32-byte and a 64-byte request are cached apart,
        // although PBKDF2 gives both the same first 32 bytes.
        const QByteArray id = Id(pass, salt, rounds, size);
        {
            const QMutexLocker lock(&FMutex);
            const auto found = FKeys.constFind(id);
            if (found != FKeys.constEnd())
                return *found;
        }
        // Derived with the mutex released, so that a slow derivation holds up no other thread. Two
        // threads that miss together both derive, and the second insert stores an equal key.
        QByteArray key(size, '\0');
        if (PKCS5_PBKDF2_HMAC(pass.constData(), static_cast<int>(pass.size()),
                              reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                              static_cast<int>(rounds), EVP_sha256(), size,
                              reinterpret_cast<unsigned char*>(key.data())) != 1)
            throw ETavrenError(QStringLiteral("Key derivation failed."));
        const QMutexLocker lock(&FMutex);
        // At 64 entries the whole map is emptied; a dropped key is derived again when next asked
        // for.
        if (FKeys.size() >= kMaxKeys)
            FKeys.clear();
        FKeys.insert(id, key);
        return key;
    }

    // The salt this process writes under a passphrase: one per passphrase, so that every
    // later file it enciphers reuses the derived keys. Each file still gets its own IV.
    QByteArray WritingSalt(const QString& password)
    {
        // With an empty salt and size 0 the id stands for the passphrase alone.
        const QByteArray id = Id(password.toUtf8(), {}, kKdfRounds, 0);
        const QMutexLocker lock(&FMutex);
        auto found = FSalts.find(id);
        if (found == FSalts.end()) {
            // Dropping salts costs no written data, since each header holds its own; the
            // passphrase merely gets a new salt next time.
            if (FSalts.size() >= kMaxKeys)
                FSalts.clear();
            // Drawn under the lock, so that threads using one passphrase at the same time get the
            // same salt.
            found = FSalts.insert(id, CryptoRandomBytes(kSaltSize));
        }
        return *found;
    }

private:
    static constexpr int kMaxKeys = 64;

    // The passphrase enters the cache's keys only through a digest.
    static QByteArray Id(const QByteArray& pass, const QByteArray& salt, quint32 rounds, int size)
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(pass);
        // The zero byte keeps "ab" with salt "c" apart from "a" with salt "bc". Its length is
        // given because a zero byte would otherwise end the text.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(salt);
        char tail[8];
        qToLittleEndian(rounds, tail);
        qToLittleEndian(static_cast<quint32>(size), tail + 4);
        hash.addData(QByteArrayView(tail, 8));
        return hash.result();
    }

    // Guards both maps, which fill and empty independently.
    QMutex FMutex;
    QHash<QByteArray, QByteArray> FKeys;
    QHash<QByteArray, QByteArray> FSalts;
};

QByteArray deriveKey(const QString& password, const QByteArray& salt, quint32 rounds, int size = kKeySize)
{
    return TKeyCache::Instance().Derive(password, salt, rounds, size);
}

// Runs a cipher over the whole input; padding as the caller set it.
QByteArray runCipher(EVP_CIPHER_CTX* ctx, const QByteArray& input)
{
    // Padding can make the output longer than the input: 16 bytes enciphered with AES become 32.
    // The spare block covers that, and the resize below cuts the buffer to what was written.
    QByteArray out(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
    int written = 0;
    int last = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // When deciphering with padding on, the final call checks the padding. A wrong key usually
    // fails there, but can pass by chance, so this check alone does not prove the key.
    if (EVP_CipherUpdate(ctx, o, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                         static_cast<int>(input.size())) != 1
        || EVP_CipherFinal_ex(ctx, o + written, &last) != 1)
        throw ETavrenError(QStringLiteral("The data can not be deciphered."));
    out.resize(written + last);
    return out;
}

QByteArray hmacTag(const QByteArray& key, const QByteArray& data)
{
    // Sized for the largest digest; SHA-256 fills 32 bytes of it, which is kTagSize.
    unsigned char tag[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()), tag, &length))
        throw ETavrenError(QStringLiteral("HMAC unavailable."));
    return QByteArray(reinterpret_cast<const char*>(tag), static_cast<int>(length));
}

bool readAllFromStart(QIODevice& device, QByteArray& bytes)
{
    // Seeking fails on a closed or sequential device, so the streams must be open and
    // random-access.
    if (!device.seek(0))
        return false;
    bytes = device.readAll();
    return true;
}

bool writeFromStart(QIODevice& device, const QByteArray& bytes)
{
    if (!device.seek(0) || device.write(bytes) != bytes.size())
        return false;
    // Leaves the device at its start, ready for the caller to read the result.
    return device.seek(0);
}

// DES of eight-byte blocks: triple DES with the key three times gives the single-DES
// result from OpenSSL's default provider.
QByteArray desBlocks(const QByteArray& input, const QString& keyText, bool encrypt)
{
    // The low bytes of the first eight characters, filled up with zeros: "AB" gives 41 42 00 00 00
    // 00 00 00. Further characters have no effect.
    QByteArray key(8, '\0');
    for (int i = 0; i < 8 && i < keyText.size(); ++i)
        key[i] = static_cast<char>(keyText.at(i).unicode() & 0xFF);
    const QByteArray key3 = key + key + key;
    CipherContext ctx = newContext();
    if (EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key3.constData()), nullptr, encrypt ? 1 : 0) != 1)
        throw ETavrenError(QStringLiteral("DES unavailable."));
    // Callers pad and strip the text themselves, so the input must be whole blocks; with padding
    // off, any other length makes runCipher throw.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return runCipher(ctx.get(), input);
}

} // namespace

QByteArray TDesUtil::EncryptBytes(const QByteArray& plain, const QString& password)
{
    const QByteArray salt = TKeyCache::Instance().WritingSalt(password);
    const QByteArray iv = CryptoRandomBytes(kIvSize);
    // One derivation of 64 bytes: the first 32 are the AES key, the last 32 the tag key, so that
    // no key serves both purposes.
    const QByteArray keys = deriveKey(password, salt, kKdfRounds, 2 * kKeySize);
    const QByteArray key = keys.left(kKeySize);
    CipherContext ctx = newContext();
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
        throw ETavrenError(QStringLiteral("AES unavailable."));
    QByteArray out(kMagic, 4);
    out.append(static_cast<char>(kFormatVersion));
    char rounds[4];
    qToLittleEndian(kKdfRounds, rounds);
    out.append(rounds, 4);
    out.append(salt);
    out.append(iv);
    out.append(runCipher(ctx.get(), plain));
    // Must come last: it covers all that is in the buffer so far, so a changed round count, salt
    // or IV is refused just like changed cipher text.
    out.append(hmacTag(keys.mid(kKeySize), out));
    return out;
}

QByteArray TDesUtil::DecryptBytes(const QByteArray& cipher, const QString& password)
{
    const quint8 version = cipher.size() > 4 ? static_cast<quint8>(cipher.at(4)) : 0;
    const bool tagged = version == kFormatVersion;
    // Even empty text is padded to one block, so the least size is 41 + 16 = 57 bytes, or 89 with
    // a tag. Data of four bytes or fewer has version 0 and is refused here, before the header
    // fields are read.
    if (cipher.size() < kHeaderSize + 16 + (tagged ? kTagSize : 0) || !cipher.startsWith(QByteArray(kMagic, 4))
        || (version != kFormatVersion && version != kUntaggedVersion))
        throw ETavrenError(QStringLiteral("The data is not enciphered by this program."));
    const quint32 rounds = qFromLittleEndian<quint32>(cipher.constData() + 5);
    // Bounded, so that a forged header cannot make opening a file take forever.
    if (rounds == 0 || rounds > 10 * kKdfRounds)
        throw ETavrenError(QStringLiteral("The data is not enciphered by this program."));
    const QByteArray salt = cipher.mid(9, kSaltSize);
    const QByteArray iv = cipher.mid(9 + kSaltSize, kIvSize);
    // The size must match the one used for writing: version 1 has no tag key, so it takes 32
    // bytes.
    const QByteArray keys = deriveKey(password, salt, rounds, tagged ? 2 * kKeySize : kKeySize);
    const QByteArray key = keys.left(kKeySize);
    QByteArray body = cipher.mid(kHeaderSize);
    if (tagged) {
        // Checked before anything is deciphered, so a wrong passphrase or damaged tagged data
        // stops here and does not depend on the padding check.
        const QByteArray tag = cipher.right(kTagSize);
        const QByteArray expected = hmacTag(keys.mid(kKeySize), cipher.left(cipher.size() - kTagSize));
        // CRYPTO_memcmp takes the same time wherever the bytes differ, so its duration does not
        // tell how much of the tag matched.
        if (CRYPTO_memcmp(tag.constData(), expected.constData(), kTagSize) != 0)
            throw ETavrenError(QStringLiteral("The data can not be deciphered."));
        body.chop(kTagSize);
    }
    CipherContext ctx = newContext();
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1)
        throw ETavrenError(QStringLiteral("AES unavailable."));
    return runCipher(ctx.get(), body);
}

bool TDesUtil::EntryptStream(QIODevice& plain, QIODevice& cipher, const QString& password)
{
    try {
        QByteArray bytes;
        // Seeks in the target first, so an unusable one is noticed before the work is done.
        if (!cipher.seek(0) || !readAllFromStart(plain, bytes))
            return false;
        return writeFromStart(cipher, EncryptBytes(bytes, password));
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesUtil.EntryptStream"));
        return false;
    }
}

bool TDesUtil::DecryptStream(QIODevice& plain, QIODevice& cipher, const QString& password)
{
    try {
        QByteArray bytes;
        if (!plain.seek(0) || !readAllFromStart(cipher, bytes))
            return false;
        // The whole result exists before the first byte is written, so a failed decipherment
        // leaves the target's content as it was.
        return writeFromStart(plain, DecryptBytes(bytes, password));
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesUtil.DecryptStream"));
        return false;
    }
}

QString TDesUtil::EncryptString(const QString& text, const QString& password)
{
    try {
        // The UTF-16 units are taken as bytes in the machine's own order, two for each: three
        // characters of one unit give 6 bytes.
        const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return QString::fromLatin1(EncryptBytes(utf16, password).toBase64());
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesUtil.EncryptString"));
        // Empty can only mean failure, since even empty text enciphers to a header, a block and a
        // tag.
        return {};
    }
}

QString TDesUtil::DecryptString(const QString& text, const QString& password)
{
    try {
        const QByteArray plain = DecryptBytes(QByteArray::fromBase64(text.toLatin1()), password);
        // Two bytes make one QChar; an odd last byte is left out.
        return QString(reinterpret_cast<const QChar*>(plain.constData()), plain.size() / 2);
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TDesUtil.DecryptString"));
        // Here empty is ambiguous: enciphered empty text gives the same result as a failure.
        return {};
    }
}

QString DesEncryptText(const QString& text, const QString& keyText)
{
    // DesDecryptText strips final zero bytes together with the padding, so such a character would
    // be lost.
    if (!text.isEmpty() && text.back() == QChar(0))
        throw Exception(QStringLiteral("Error: the last char is NULL char."));
    // From 1 to 8 bytes, each holding the count: 5 characters get three bytes of 3, and 8
    // characters get a whole block of 8s. Empty text thus gives 16 hex digits.
    const int pad = 8 - static_cast<int>(text.size() % 8);
    QByteArray plain;
    plain.reserve(text.size() + pad);
    // Only the low byte is kept, so characters above U+00FF do not come back when deciphered.
    for (const QChar c : text)
        plain.append(static_cast<char>(c.unicode() & 0xFF));
    plain.append(QByteArray(pad, static_cast<char>(pad)));
    return QString::fromLatin1(desBlocks(plain, keyText, true).toHex().toUpper());
}

QString DesDecryptText(const QString& hexText, const QString& keyText)
{
    auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9') return u - u'0';
        if (u >= u'a' && u <= u'f') return u - u'a' + 10;
        if (u >= u'A' && u <= u'F') return u - u'A' + 10;
        return -1;
    };
    QByteArray cipher;
    // Goes by pairs, so an odd last digit is ignored: "41424" gives the bytes 41 42.
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        const int hi = digit(hexText.at(i));
        const int lo = digit(hexText.at(i + 1));
        if (hi < 0 || lo < 0)
            throw Exception(QStringLiteral("Error: not a Hex String"));
        cipher.append(static_cast<char>(hi * 16 + lo));
    }
    // desBlocks takes whole blocks only: of 19 bytes, the last 3 are dropped.
    cipher.truncate(cipher.size() - cipher.size() % 8);
    const QByteArray plain = desBlocks(cipher, keyText, false);
    qsizetype end = plain.size();
    // Strips all final bytes from 0 to 8 instead of reading a count from the last one, so zero
    // filling goes too. The unsigned cast matters: as signed values, characters from 0x80 up would
    // be negative and be stripped.
    while (end > 0 && static_cast<unsigned char>(plain.at(end - 1)) <= 8)
        --end;
    return QString::fromLatin1(plain.constData(), end);
}

QByteArray CryptoRandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    // Throws rather than return the zero-filled buffer, so a salt or IV is never left as plain
    // zeros.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw ETavrenError(QStringLiteral("No random bytes available."));
    return bytes;
}
