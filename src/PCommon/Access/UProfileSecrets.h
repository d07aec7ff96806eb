#pragma once
// Where the password and the session token of a profile's accounts are kept: the
// desktop's Secret Service (through QtKeychain) when one runs on the session bus, else
// the profile file itself, enciphered and readable by its owner only.
#include <QString>
#include <optional>

class TProfileSecrets {
public:
    // Each keychain call waits at most this long for the service's answer; the caller's
    // event loop runs meanwhile.
    static constexpr int KWaitMs = 5000;

    // True when the session bus holds (or can start) a Secret Service and its use is on.
    static bool SecretServiceRunning();
    // Off: every call answers "unavailable" at once. Test runs switch it off so that
    // they never touch the keyring of the desktop they run on.
    static void SetSecretServiceAllowed(bool AValue);

    // Stores the value under the key, or removes the key's entry for an empty value;
    // false when the service did not take it.
    static bool Write(const QString& AKey, const QString& AValue);
    // The value stored under the key, empty when there is none; nothing when the service
    // did not answer.
    static std::optional<QString> Read(const QString& AKey);

    // The keys of one account's two secrets.
    static QString PasswordKey(const QString& AEmail);
    static QString TokenKey(const QString& AEmail);
};
