#include "PCommon/Access/UInputChecks.h"

#include <QRegularExpression>

bool IsValidEmail(const QString& AText)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[A-Za-z0-9._%+\\-]+@[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)*\\.[A-Za-z]{2,}$"));
    return AText.size() <= 50 && pattern.match(AText).hasMatch();
}

bool IsValidMobileNumber(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^1[0-9]{10}$"));
    return pattern.match(AText).hasMatch();
}

bool IsPasswordLongEnough(const QString& AText)
{
    return AText.size() > 5;
}
