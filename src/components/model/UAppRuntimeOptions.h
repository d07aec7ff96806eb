#pragma once
// Transient process-wide flags that unrelated parts of the editor must see without
// depending on each other. Nothing here is stored on disk.
#include <QString>
#include <QVariant>
#include <QVariantMap>

class TAppRuntimeOptions {
public:
    // The member's value, or a null variant when there is none.
    static QVariant GetProperties(const QString& AName);
    static void SetProperties(const QString& AName, const QVariant& Value);
    // True when the value equals the Boolean true.
    static bool IsTrue(const QString& AName);
    // Forgets every flag (the object starts empty).
    static void Reset();
};

// Sets a Boolean flag for the lifetime of the guard and puts the remembered value back
// afterwards, also when the guarded work fails.
class TRuntimeFlagGuard {
public:
    TRuntimeFlagGuard(const QString& AName, bool AValue);
    ~TRuntimeFlagGuard();
    TRuntimeFlagGuard(const TRuntimeFlagGuard&) = delete;
    TRuntimeFlagGuard& operator=(const TRuntimeFlagGuard&) = delete;
private:
    QString FName;
    QVariant FOld;
};
