#pragma once
// A settings file holding one JSON document. Subclasses name the file, give the default
// text and read and write members of the document by name. Loading never fails: a missing
// or damaged file turns into the defaults, which are written back at once; a damaged file
// is first renamed aside ("<file>.bad") so that nothing the user had is lost.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

class TAppOptionBase : public QObject {
    Q_OBJECT
public:
    using TJson = nlohmann::ordered_json;

    ~TAppOptionBase() override;

    // Makes an option object and opens its file (construction and loading are two steps,
    // as loading calls the subclass's overrides).
    template <typename T, typename... Args>
    static std::unique_ptr<T> Create(Args&&... args)
    {
        auto option = std::make_unique<T>(std::forward<Args>(args)...);
        option->Open();
        return option;
    }

    // Replaces the document by the defaults and saves them; failures are swallowed.
    virtual void RestoreDefault();
    virtual QString GetOptionFileName() const = 0;
    virtual QString GetDefaultJSON() const = 0;
    virtual void Open();
    // Replaces the file atomically with the document; failures are swallowed.
    virtual void Save();
    // Removes every member of the document.
    void Clear();

    // The JSON of this object's own properties (not of the document).
    QString AsJSON(bool indent = false, bool universalTime = false) const;
    TJson AsJSONObject(bool universalTime = false) const;

    // The document; none only when the default text of a subclass is broken.
    bool HasData() const { return FData != nullptr; }
    TJson& Data();
    const TJson& Data() const;

    // Members by name; the default when the member is missing or of another kind.
    QString GetString(const char* name, const QString& def = QString()) const;
    void SetString(const char* name, const QString& value);
    qint64 GetInteger(const char* name, qint64 def = 0) const;
    void SetInteger(const char* name, qint64 value);
    bool GetBool(const char* name, bool def = false) const;
    void SetBool(const char* name, bool value);
    double GetFloat(const char* name, double def = 0) const;
    void SetFloat(const char* name, double value);
    // Date-times are ISO 8601 texts; any string member that reads as one is one.
    QDateTime GetDateTime(const char* name, const QDateTime& def = QDateTime()) const;
    void SetDateTime(const char* name, const QDateTime& value);

    static QDateTime JsonToDateTime(const TJson& value, const QDateTime& def = QDateTime());
    static TJson DateTimeToJson(const QDateTime& value);

protected:
    TAppOptionBase() = default;

    // Loads the file through the given conversion of its bytes into plain bytes; see Open.
    void OpenFile(const std::function<QByteArray(const QByteArray&)>& toPlainBytes);
    // Decodes the plain bytes of a file (a byte-order mark tells UTF-8 or UTF-16, else
    // the 8-bit code page) and parses them into the document; raises on failure.
    void ParseFileBytes(const QByteArray& bytes);
    // The document as the text files hold it.
    QByteArray DocumentBytes() const;
    // After a failed read: keeps the bad file as "<file>.bad" and restores the defaults;
    // when it cannot be moved aside, the defaults stay in memory and the file is untouched.
    void RecoverFromBadFile(const QString& fileName);

    // Behind a pointer so that the many units including this header need not parse the
    // JSON library.
    std::unique_ptr<TJson> FData;
};
