#pragma once
// An option file enciphered as a whole (AES-256-CBC), some of whose fields are enciphered
// once more on their own (DES, as hexadecimal text).
#include "Tavren/Tavren.OptionBase.h"

// The two secrets are settings: built-in values that the environment
// (WIREFOLD_OPTION_PASSPHRASE, WIREFOLD_OPTION_FIELD_KEY) or the program may replace.
// Files are readable only with the values they were written with.
QString GetOptionFilePassphrase();
void SetOptionFilePassphrase(const QString& passphrase); // empty: back to the default
QString GetOptionFieldKeyText();
void SetOptionFieldKeyText(const QString& keyText);      // empty: back to the default

class TSecurityOptionBase : public TAppOptionBase {
    Q_OBJECT
public:
    void Open() override;
    // Failures are written to the log, never raised.
    void Save() override;

    // The hexadecimal DES text of a field; empty on any failure.
    QString EncryptText(const QString& text) const;
    // The field's text; empty on any failure.
    QString DecryptText(const QString& hexText) const;

protected:
    TSecurityOptionBase() = default;
};
