#pragma once
// Checks of what a user types into the account dialogs.
#include <QString>

// At most 50 characters, shaped like an e-mail address.
bool IsValidEmail(const QString& AText);
// "1" and ten more digits.
bool IsValidMobileNumber(const QString& AText);
// At least one digit somewhere in the text.
bool IsDigits(const QString& AText);
// More than 5 characters.
bool IsPasswordLongEnough(const QString& AText);
