#pragma once
// Log levels: eight shared instances that loggers and events refer to.
#include <QString>
#include <cstdint>

class TLevel {
public:
    TLevel(int32_t value, const QString& name); // an empty name fails an assertion

    static const TLevel& Off();
    static const TLevel& Fatal();
    static const TLevel& Error();
    static const TLevel& Warn();
    static const TLevel& Info();
    static const TLevel& Debug();
    static const TLevel& Trace();
    static const TLevel& All();

    // False when the other level is missing.
    bool Equal(const TLevel* other) const { return other && other->FLevelValue == FLevelValue; }
    int32_t IntValue() const { return FLevelValue; }
    bool IsGreaterOrEqual(const TLevel& other) const { return FLevelValue >= other.FLevelValue; }
    QString ToString() const { return FName; }

private:
    int32_t FLevelValue;
    QString FName;
};
