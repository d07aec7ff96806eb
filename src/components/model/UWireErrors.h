#pragma once
// Errors raised by the component model's value types.
#include <QVariant>
#include <QString>
#include <stdexcept>

// A failure with a message for the user or the log.
class EWireModelError : public std::runtime_error {
public:
    explicit EWireModelError(const QString& AMessage) : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
    QString Message() const { return FMessage; }
private:
    QString FMessage;
};

[[noreturn]] inline void RaiseWireUnknownError()
{
    throw EWireModelError(QStringLiteral("UnKnown Error."));
}

[[noreturn]] inline void RaiseWireConvertError(const QVariant& AValue)
{
    throw EWireModelError(QStringLiteral("Could not convert variant of type (%1) into type (Single)")
                              .arg(QString::fromLatin1(AValue.typeName() ? AValue.typeName() : "Null")));
}
