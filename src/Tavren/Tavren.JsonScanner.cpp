/*
 * Parses JSON by recursive descent over a byte array, with one position that only moves forward,
 * save for one step back in StringBody. Document skips the byte order mark and reads a single
 * value; Value looks at the next byte and hands over to the reader for that kind, and the object
 * and array readers call Value again for their contents. Blanks are skipped by the callers, so
 * each reader starts on the first byte of its token and stops just after the last. Errors leave
 * through Fail as an exception, so no partial tree is returned.
 */
#include "Tavren/Tavren.JsonScanner.h"

namespace {

// Nested values cost stack frames, so the bound stops deep input before the stack runs out. The
// outermost value has depth 0.
constexpr int KMaxDepth = 512;

class TScanner {
public:
    // Only a reference is kept, so the text must outlive the scanner; ScanJson uses it up within
    // one expression.
    explicit TScanner(const QByteArray& text) : FText(text) {}

    TJsonRawValue Document()
    {
        if (FText.startsWith("\xEF\xBB\xBF"))
            FPos = 3;
        SkipBlanks();
        TJsonRawValue v = Value(0);
        SkipBlanks();
        if (FPos != FText.size())
            Fail("unexpected text after the JSON value");
        return v;
    }

private:
    // Reports FPos as it stands, counted in bytes and including a byte order mark. Being noreturn,
    // it also lets Hex4 leave its digit unset on the failing branch.
    [[noreturn]] void Fail(const char* what) const
    {
        throw EJsonScanError(std::string("Invalid JSON at offset ") + std::to_string(FPos) + ": " + what);
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    // The '\0' given at the end matches no token, so truncated input falls into the callers'
    // ordinary error branches without a separate end test.
    char Peek() const { return AtEnd() ? '\0' : FText.at(FPos); }

    void SkipBlanks()
    {
        while (!AtEnd()) {
            const char c = FText.at(FPos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                break;
            ++FPos;
        }
    }

    void Expect(char c)
    {
        if (Peek() != c)
            Fail("unexpected character");
        ++FPos;
    }

    TJsonRawValue Value(int depth)
    {
        if (depth > KMaxDepth)
            Fail("nesting too deep");
        TJsonRawValue v;
        switch (Peek()) {
        case '{': ObjectBody(v, depth); break;
        case '[': ArrayBody(v, depth); break;
        case '"': v.kind = TJsonRawValue::String; v.text = StringBody(); break;
        case 't': Literal("true"); v.kind = TJsonRawValue::True; v.text = QStringLiteral("true"); break;
        case 'f': Literal("false"); v.kind = TJsonRawValue::False; v.text = QStringLiteral("false"); break;
        case 'n': Literal("null"); v.kind = TJsonRawValue::Null; v.text = QStringLiteral("null"); break;
        // Whatever starts no other kind lands here, the end of the text included; NumberBody
        // rejects it with "value expected".
        default:
            v.kind = TJsonRawValue::Number;
            v.text = NumberBody();
        }
        return v;
    }

    // Checks only the word itself: in "nullx" the "null" is accepted and the caller then fails on
    // the "x".
    void Literal(const char* word)
    {
        for (const char* p = word; *p; ++p) {
            if (Peek() != *p)
                Fail("unknown literal");
            ++FPos;
        }
    }

    void ObjectBody(TJsonRawValue& v, int depth)
    {
        v.kind = TJsonRawValue::Object;
        Expect('{');
        SkipBlanks();
        // The empty object is settled before the loop. After a comma the loop insists on another
        // name, so {"a":1,} is refused.
        if (Peek() == '}') { ++FPos; return; }
        for (;;) {
            SkipBlanks();
            if (Peek() != '"')
                Fail("member name expected");
            QString name = StringBody();
            SkipBlanks();
            Expect(':');
            SkipBlanks();
            // Repeated names are all kept in order; member() then returns the first.
            v.members.emplace_back(std::move(name), Value(depth + 1));
            SkipBlanks();
            if (Peek() == ',') { ++FPos; continue; }
            Expect('}');
            return;
        }
    }

    void ArrayBody(TJsonRawValue& v, int depth)
    {
        v.kind = TJsonRawValue::Array;
        Expect('[');
        SkipBlanks();
        // As with objects, only an empty array may close here: in [1,] the "]" reaches Value and
        // fails as a missing value.
        if (Peek() == ']') { ++FPos; return; }
        for (;;) {
            SkipBlanks();
            v.items.push_back(Value(depth + 1));
            SkipBlanks();
            if (Peek() == ',') { ++FPos; continue; }
            Expect(']');
            return;
        }
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    QString NumberBody()
    {
        const qsizetype start = FPos;
        if (Peek() == '-') ++FPos;
        // A leading zero stands alone: "01" is read as "0", and the "1" left over fails in the
        // caller.
        if (Peek() == '0') {
            ++FPos;
        } else if (IsDigit(Peek())) {
            while (IsDigit(Peek())) ++FPos;
        } else {
            Fail("value expected");
        }
        if (Peek() == '.') {
            ++FPos;
            if (!IsDigit(Peek())) Fail("digit expected after the decimal point");
            while (IsDigit(Peek())) ++FPos;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++FPos;
            if (Peek() == '+' || Peek() == '-') ++FPos;
            if (!IsDigit(Peek())) Fail("digit expected in the exponent");
            while (IsDigit(Peek())) ++FPos;
        }
        // Copies the checked bytes unchanged, sign and exponent included, so "-1.50e+3" keeps its
        // zero and its plus.
        return QString::fromLatin1(FText.constData() + start, FPos - start);
    }

    // Reads four hex digits, the highest first: "00e9" gives 14 * 16 + 9 = 233.
    int Hex4()
    {
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else Fail("bad \\u escape");
            v = v * 16 + d;
            ++FPos;
        }
        return v;
    }

    QString StringBody()
    {
        Expect('"');
        QByteArray raw;   // UTF-8 of the plain runs; escapes are appended as UTF-8 too
        for (;;) {
            if (AtEnd())
                Fail("unterminated string");
            const char c = FText.at(FPos);
            if (c == '"') { ++FPos; break; }
            // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character
            // would be negative and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("control character in string");
            if (c != '\\') { raw.append(c); ++FPos; continue; }
            ++FPos;
            const char e = Peek();
            ++FPos;
            switch (e) {
            case '"': raw.append('"'); break;
            case '\\': raw.append('\\'); break;
            case '/': raw.append('/'); break;
            case 'b': raw.append('\b'); break;
            case 'f': raw.append('\f'); break;
            case 'n': raw.append('\n'); break;
            case 'r': raw.append('\r'); break;
            case 't': raw.append('\t'); break;
            case 'u': {
                char16_t units[2] = { char16_t(Hex4()), 0 };
                int n = 1;
                if (QChar::isHighSurrogate(units[0]) && FText.mid(FPos, 2) == "\\u") {
                    const qsizetype save = FPos;
                    FPos += 2;
                    units[1] = char16_t(Hex4());
                    // If the second escape is no low surrogate, the position returns to its
                    // backslash and the main loop reads it as a character of its own.
                    if (QChar::isLowSurrogate(units[1])) n = 2;
                    else FPos = save;
                }
                raw.append(QString(reinterpret_cast<const QChar*>(units), n).toUtf8());
                break;
            }
            default:
                Fail("unknown escape");
            }
        }
        return QString::fromUtf8(raw);
    }

    const QByteArray& FText;
    qsizetype FPos = 0;
};

} // namespace

const TJsonRawValue* TJsonRawValue::member(const QString& name) const
{
    for (const auto& m : members)
        if (m.first == name)
            return &m.second;
    return nullptr;
}

TJsonRawValue ScanJson(const QByteArray& utf8)
{
    return TScanner(utf8).Document();
}
