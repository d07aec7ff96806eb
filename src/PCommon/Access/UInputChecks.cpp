/*
 * Tests typed account data by pattern or length and answers only yes or no, without saying which
 * rule failed.
 */
#include "PCommon/Access/UInputChecks.h"

#include <QRegularExpression>

bool IsValidEmail(const QString& AText)
{
    // Static, so the pattern is built once and reused; the length limit is tested first and spares
    // longer texts the match.
    static const QRegularExpression pattern(QStringLiteral(
        "^(([^<>()[\\]\\\\.,;:\\s@\\\"]+(\\.[^<>()[\\]\\\\.,;:\\s@\\\"]+)*)|(\\\".+\\\"))@"
        "((\\[[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\.[0-9]{1,3}\\])|(([a-zA-Z\\-0-9]+\\.)+[a-zA-Z]{2,}))$"));
    return AText.size() <= 50 && pattern.match(AText).hasMatch();
}

bool IsValidMobileNumber(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("^1[0-9]{10}$"));
    return pattern.match(AText).hasMatch();
}

bool IsDigits(const QString& AText)
{
    static const QRegularExpression pattern(QStringLiteral("[\\d]+?"));
    return !AText.isEmpty() && pattern.match(AText).hasMatch();
}

bool IsPasswordLongEnough(const QString& AText)
{
    // Five characters fail and six pass.
    return AText.size() > 5;
}
