/*
 * Loads one JSON object from a file, serves its members by name and writes it back as a whole.
 * Open reads the bytes, decodes and parses them into FData; a missing or unreadable file leads to
 * the default text instead, which is saved through the virtual Save, so a subclass decides how the
 * bytes look on disk. Getters answer with a default when there is no document, while setters and
 * Data raise, so HasData matters before writing. Changes stay in memory until Save is called.
 */
#include "Tavren/Tavren.OptionBase.h"

#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireJson.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <nlohmann/json.hpp>

TAppOptionBase::~TAppOptionBase() = default;

TAppOptionBase::TJson& TAppOptionBase::Data()
{
    if (!FData)
        throw ETavrenError(QStringLiteral("The option document is missing."));
    return *FData;
}

const TAppOptionBase::TJson& TAppOptionBase::Data() const
{
    if (!FData)
        throw ETavrenError(QStringLiteral("The option document is missing."));
    return *FData;
}

void TAppOptionBase::RestoreDefault()
{
    // Dropped first, so that broken defaults leave no document rather than the old one.
    FData.reset();
    try {
        EnsureFileDirectory(GetOptionFileName());
    } catch (const std::exception&) {
        // Saving below fails as well and logs it there.
        LogHandledException(QStringLiteral("TAppOptionBase.RestoreDefault"));
    }
    try {
        // Parsed into a local value and checked before it is kept: a default text such as "[]"
        // parses but is no object, so FData stays empty and the Save below logs the failure
        // without touching the file.
        TJson defaults = TJson::parse(GetDefaultJSON().toStdString());
        if (defaults.is_object())
            FData = std::make_unique<TJson>(std::move(defaults));
    } catch (const std::exception&) {
        LogHandledException(QStringLiteral("TAppOptionBase.RestoreDefault"), TLevel::Error());
        return; // a broken default text leaves the object without a document
    }
    Save();
}

void TAppOptionBase::Open()
{
    OpenFile([](const QByteArray& bytes) { return bytes; });
}

void TAppOptionBase::OpenFile(const std::function<QByteArray(const QByteArray&)>& toPlainBytes)
{
    const QString fileName = GetOptionFileName();
    if (!QFileInfo::exists(fileName)) {
        // A first start ends here: the defaults become the document and the file is created from
        // them.
        RestoreDefault();
        return;
    }
    try {
        // Conversion, decoding and parsing share one handler, so a failure in any of them counts
        // as a damaged file.
        ParseFileBytes(toPlainBytes(ReadFileBytes(fileName)));
    } catch (const std::exception&) {
        RecoverFromBadFile(fileName);
    }
}

namespace {
// Settings nest a few levels; copying, saving and freeing a document recurse per level.
constexpr int KMaxOptionDepth = 32;
} // namespace

void TAppOptionBase::ParseFileBytes(const QByteArray& bytes)
{
    // Without a byte-order mark the bytes are read in the 8-bit code page, then turned into UTF-8,
    // which the JSON parser expects.
    const QString text = DecodeTextDetectingBOM(bytes, TTextEncoding::Ansi);
    const std::string utf8 = text.toStdString();
    // Option files are shallow; a deeply nested one is damaged (or hostile).
    CheckJsonDepth(utf8, KMaxOptionDepth);
    TJson data = TJson::parse(utf8); // raises on bad JSON
    // Every option object is a JSON object; anything else is a damaged file.
    if (!data.is_object())
        throw ETavrenError(QStringLiteral("The option file holds no JSON object."));
    // Assigned last: an exception above leaves the previous document in place.
    FData = std::make_unique<TJson>(std::move(data));
}

QByteArray TAppOptionBase::DocumentBytes() const
{
    // Indented by two blanks per level. Raises when there is no document, which Save catches
    // before the file is replaced.
    const std::string text = Data().dump(2);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void TAppOptionBase::RecoverFromBadFile(const QString& fileName)
{
    const QString aside = fileName + QStringLiteral(".bad");
    // QFile::rename does not overwrite, so an earlier ".bad" file has to go first; just the latest
    // damaged file is kept.
    QFile::remove(aside);
    if (QFile::rename(fileName, aside)) {
        RestoreDefault();
        return;
    }
    // The file could not be moved aside: keep it as it is and work on the defaults.
    FData.reset();
    // The same parsing as in RestoreDefault but without its Save, which would overwrite the user's
    // file that could not be moved.
    try {
        TJson defaults = TJson::parse(GetDefaultJSON().toStdString());
        if (defaults.is_object())
            FData = std::make_unique<TJson>(std::move(defaults));
    } catch (const std::exception&) {
        // A broken default text leaves the object without a document.
        LogHandledException(QStringLiteral("TAppOptionBase.RecoverFromBadFile"), TLevel::Error());
    }
}

void TAppOptionBase::Save()
{
    try {
        WriteFileAtomically(GetOptionFileName(), DocumentBytes());
    } catch (const std::exception&) {
        // The last saved file stays as it was.
        LogHandledException(QStringLiteral("TAppOptionBase.Save"));
    }
}

void TAppOptionBase::Clear()
{
    if (!FData)
        return;
    // Emptying the object member by member keeps it an object, so setters still work afterwards.
    while (!FData->empty())
        FData->erase(FData->begin());
}

TAppOptionBase::TJson TAppOptionBase::AsJSONObject(bool universalTime) const
{
    TJson object = TJson::object();
    const QMetaObject* meta = metaObject();
    // Starts after QObject's own properties, so objectName is left out and the declared properties
    // of the subclasses remain.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(this);
        // Creates the member under the property's name; the reference is filled by the switch.
        TJson& member = object[property.name()];
        switch (value.typeId()) {
        case QMetaType::Bool: member = value.toBool(); break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong: member = value.toLongLong(); break;
        case QMetaType::Double:
        case QMetaType::Float: member = value.toDouble(); break;
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            // An invalid date-time becomes JSON null here. With universalTime the text is in UTC
            // and ends in "Z".
            member = DateTimeToJson(universalTime ? dt.toUTC() : dt);
            break;
        }
        default:
            // Remaining types are written as text, and null values as JSON null rather than as an
            // empty string.
            if (value.isNull())
                member = nullptr;
            else
                member = value.toString().toStdString();
        }
    }
    return object;
}

QString TAppOptionBase::AsJSON(bool indent, bool universalTime) const
{
    // An indent of -1 makes dump write everything on one line.
    return QString::fromStdString(AsJSONObject(universalTime).dump(indent ? 2 : -1));
}

namespace {
// Looks a member up without creating it, as operator[] would. The pointer goes into the document
// and holds only until that is changed or replaced.
const TAppOptionBase::TJson* member(const std::unique_ptr<TAppOptionBase::TJson>& data, const char* name)
{
    if (!data || !data->is_object())
        return nullptr;
    const auto it = data->find(name);
    return it == data->end() ? nullptr : &*it;
}
} // namespace

QString TAppOptionBase::GetString(const char* name, const QString& def) const
{
    const TJson* m = member(FData, name);
    return m && m->is_string() ? QString::fromStdString(m->get<std::string>()) : def;
}

void TAppOptionBase::SetString(const char* name, const QString& value)
{
    Data()[name] = value.toStdString();
}

qint64 TAppOptionBase::GetInteger(const char* name, qint64 def) const
{
    const TJson* m = member(FData, name);
    // A number written with a fraction, such as 3.0, is not an integer to the library and yields
    // the default; GetFloat accepts both kinds.
    return m && m->is_number_integer() ? m->get<qint64>() : def;
}

void TAppOptionBase::SetInteger(const char* name, qint64 value)
{
    Data()[name] = value;
}

bool TAppOptionBase::GetBool(const char* name, bool def) const
{
    const TJson* m = member(FData, name);
    return m && m->is_boolean() ? m->get<bool>() : def;
}

void TAppOptionBase::SetBool(const char* name, bool value)
{
    Data()[name] = value;
}

double TAppOptionBase::GetFloat(const char* name, double def) const
{
    const TJson* m = member(FData, name);
    return m && m->is_number() ? m->get<double>() : def;
}

void TAppOptionBase::SetFloat(const char* name, double value)
{
    Data()[name] = value;
}

QDateTime TAppOptionBase::GetDateTime(const char* name, const QDateTime& def) const
{
    const TJson* m = member(FData, name);
    // A JSON null, as SetDateTime writes for an invalid value, is no string and so reads back as
    // the default.
    return m ? JsonToDateTime(*m, def) : def;
}

void TAppOptionBase::SetDateTime(const char* name, const QDateTime& value)
{
    Data()[name] = DateTimeToJson(value);
}

QDateTime TAppOptionBase::JsonToDateTime(const TJson& value, const QDateTime& def)
{
    if (!value.is_string())
        return def;
    const QString text = QString::fromStdString(value.get<std::string>());
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    return dt.isValid() ? dt : def;
}

TAppOptionBase::TJson TAppOptionBase::DateTimeToJson(const QDateTime& value)
{
    if (!value.isValid())
        return nullptr;
    return value.toString(Qt::ISODateWithMs).toStdString();
}

#include "moc_Tavren.OptionBase.cpp"
