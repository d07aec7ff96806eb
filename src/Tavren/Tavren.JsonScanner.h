#pragma once
// A small JSON reader that keeps scalars exactly as they were written. Signed service
// replies are verified over the text of their numbers as received ("1.50" stays "1.50",
// ids beyond 2^53 keep every digit), which a number-converting parser cannot give back.
#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <utility>
#include <vector>

struct TJsonRawValue {
    enum Kind { Null, False, True, Number, String, Array, Object };
    Kind kind = Null;
    // Decoded text of a string; the literal text of a number, true, false or null.
    QString text;
    std::vector<TJsonRawValue> items;                            // arrays
    std::vector<std::pair<QString, TJsonRawValue>> members;      // objects, in received order

    bool isObject() const { return kind == Object; }
    bool isArray() const { return kind == Array; }
    // First member of that exact name, or nullptr.
    const TJsonRawValue* member(const QString& name) const;
};

class EJsonScanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one JSON document (UTF-8, optional BOM, surrounding white space allowed).
// Throws EJsonScanError with the byte offset on malformed input or nesting beyond 512 levels.
TJsonRawValue ScanJson(const QByteArray& utf8);
