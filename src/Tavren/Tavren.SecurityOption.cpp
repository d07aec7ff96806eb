/*
 * Adds encryption to the option files: Open decrypts the bytes before the base class parses them,
 * and Save encrypts the document before writing it. Since the base class saves restored defaults
 * through the same virtual Save, those are encrypted too. Both secrets are looked up at each use,
 * so an assigned value affects the next call.
 */
#include "Tavren/Tavren.SecurityOption.h"
#include "Tavren/Tavren.HandledException.h"

#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/USysUtils.h"

#include <QMutex>

namespace {

// Built-in values of the two settings; once a constant of the program.
const char* const kDefaultPassphrase = "j8-=l-mCcQ@nrP#8mMdBPkJt6@nAZc5+9zSlcT-ORfx-";
const char* const kDefaultFieldKey = "k6ze6CI6_c2v_GByd-Ing:ZwE3VW~4IWEs7SCXlL";

// Guards both strings below, which any thread may read or assign.
QMutex gSecretsLock;
QString gPassphrase;
QString gFieldKey;

// An assigned value, else the environment's, else the built-in one.
QString secret(const QString& assigned, const char* environment, const char* builtIn)
{
    if (!assigned.isEmpty())
        return assigned;
    const QString fromEnvironment = qEnvironmentVariable(environment);
    return fromEnvironment.isEmpty() ? QString::fromLatin1(builtIn) : fromEnvironment;
}

// The slot comes by reference so that it is read under the lock, not before it.
QString readSecret(const QString& slot, const char* environment, const char* builtIn)
{
    QMutexLocker lock(&gSecretsLock);
    return secret(slot, environment, builtIn);
}

void assignSecret(QString& slot, const QString& value)
{
    QMutexLocker lock(&gSecretsLock);
    slot = value;
}

void logSaveFailure(const QString& fileName, const QString& message)
{
    TLogger::GetInstance()->Error(QStringLiteral("TSecurityOptionBase.Save ") + fileName + QStringLiteral("  ") + message);
}

} // namespace

QString GetOptionFilePassphrase() { return readSecret(gPassphrase, "WIREFOLD_OPTION_PASSPHRASE", kDefaultPassphrase); }
void SetOptionFilePassphrase(const QString& passphrase) { assignSecret(gPassphrase, passphrase); }
QString GetOptionFieldKeyText() { return readSecret(gFieldKey, "WIREFOLD_OPTION_FIELD_KEY", kDefaultFieldKey); }
void SetOptionFieldKeyText(const QString& keyText) { assignSecret(gFieldKey, keyText); }

void TSecurityOptionBase::Open()
{
    // Bytes that do not decrypt to a JSON object count as a damaged file: it is renamed to ".bad"
    // and defaults take its place. A replacement passphrase must therefore be set before opening.
    OpenFile([](const QByteArray& bytes) { return TDesUtil::DecryptBytes(bytes, GetOptionFilePassphrase()); });
}

void TSecurityOptionBase::Save()
{
    const QString fileName = GetOptionFileName();
    try {
        // Its keys are built into the program: only the owner may read the file at all.
        WriteOwnerOnlyFileAtomically(fileName, TDesUtil::EncryptBytes(DocumentBytes(), GetOptionFilePassphrase()));
    } catch (const std::exception& e) {
        logSaveFailure(fileName, ExceptionMessage(e));
    }
}

QString TSecurityOptionBase::EncryptText(const QString& text) const
{
    try {
        return DesEncryptText(text, GetOptionFieldKeyText());
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TSecurityOptionBase.EncryptText"));
        // An empty result also stands for failure, so a caller cannot tell it from an empty input
        // by the result alone.
        return {};
    }
}

QString TSecurityOptionBase::DecryptText(const QString& hexText) const
{
    try {
        return DesDecryptText(hexText, GetOptionFieldKeyText());
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TSecurityOptionBase.DecryptText"));
        return {};
    }
}

#include "moc_Tavren.SecurityOption.cpp"
