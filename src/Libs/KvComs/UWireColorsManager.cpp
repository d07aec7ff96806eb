/*
 * Keeps the favourite and recent colours and the expanded-section flags in memory and moves them
 * to and from an XML file. Load parses the file and appends to the lists through ReadList, while
 * Save builds a fresh document through WriteList and replaces the old file on commit. The reading
 * helpers report bad numbers by throwing, which Load turns into a complete Clear. Callers edit the
 * lists through references, and the changes reach the disk only when Save is called.
 */
#include "Libs/KvComs/UWireColorsManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sstream>

#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"
#include <pugixml.hpp>

namespace {

// Parallel to kExpandValues: entry i of one belongs to entry i of the other. Load and Save walk
// both with a fixed bound of 3, so a new mode needs both arrays and both loops changed.
const char* const kExpandNames[] = {"emAdvance", "emFavorite", "emGlobalFavorite"};
const TKvColorBoxExpandMode kExpandValues[] = {TKvColorBoxExpandMode::emAdvance, TKvColorBoxExpandMode::emFavorite,
                                               TKvColorBoxExpandMode::emGlobalFavorite};

// A missing attribute gives 0, but one that is present and not an integer throws, an empty one
// included. Parsing uses 64 bits because an opaque colour exceeds a signed 32-bit integer; the
// mask keeps the low 32 bits, so "4278190080" and "-16777216" both give 0xFF000000.
TAlphaColor ReadColor(const pugi::xml_node& n, const char* name)
{
    bool ok = false;
    const qint64 v = QString::fromUtf8(n.attribute(name).value()).trimmed().toLongLong(&ok);
    if (!ok && n.attribute(name))
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(QString::fromUtf8(n.attribute(name).value())));
    return TAlphaColor(quint64(v) & 0xFFFFFFFFu);
}

float ReadFloat(const pugi::xml_node& n, const char* name)
{
    if (!n.attribute(name))
        return 0;
    bool ok = false;
    const float v = QString::fromUtf8(n.attribute(name).value()).trimmed().toFloat(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromUtf8(n.attribute(name).value())));
    return v;
}

// Takes element children whatever their name. Entries are appended as they are read, so when a
// later one throws, the earlier ones are already in AOut and the caller has to clear them.
void ReadList(const pugi::xml_node& AList, std::vector<std::unique_ptr<TColorValue>>& AOut)
{
    for (pugi::xml_node e = AList.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        auto v = std::make_unique<TColorValue>();
        v->Color = ReadColor(e, "color");
        // Anything but the exact text "ftGradient", a missing attribute included, becomes a solid
        // fill.
        v->FillKind = QString::fromUtf8(e.attribute("fillKind").value()) == QLatin1String("ftGradient")
            ? TColorFillKind::ftGradient : TColorFillKind::ftSolid;
        if (pugi::xml_node g = e.child("gradient")) {
            v->Gradient.Color = ReadColor(g, "startColor");
            v->Gradient.Color1 = ReadColor(g, "endColor");
            v->Gradient.ColorRatio = ReadFloat(g, "startRatio");
            v->Gradient.ColorRatio1 = ReadFloat(g, "endRatio");
            // The cast cuts the fraction towards zero: 45.9 becomes 45.
            v->Gradient.Angle = qint32(ReadFloat(g, "angle"));
        }
        AOut.push_back(std::move(v));
    }
}

// The gradient is written for solid fills too, so its values survive a save and load whatever the
// fill kind.
void WriteList(pugi::xml_node AList, const char* AName, const std::vector<std::unique_ptr<TColorValue>>& AValues)
{
    for (const auto& v : AValues) {
        pugi::xml_node e = AList.append_child(AName);
        e.append_attribute("color").set_value(static_cast<unsigned long long>(v->Color));
        e.append_attribute("fillKind").set_value(v->FillKind == TColorFillKind::ftGradient ? "ftGradient" : "ftSolid");
        pugi::xml_node g = e.append_child("gradient");
        g.append_attribute("startColor").set_value(static_cast<unsigned long long>(v->Gradient.Color));
        g.append_attribute("endColor").set_value(static_cast<unsigned long long>(v->Gradient.Color1));
        g.append_attribute("startRatio").set_value(FloatToStrInv(v->Gradient.ColorRatio).toUtf8().constData());
        g.append_attribute("endRatio").set_value(FloatToStrInv(v->Gradient.ColorRatio1).toUtf8().constData());
        g.append_attribute("angle").set_value(v->Gradient.Angle);
    }
}

} // namespace

TWireColorsManager::TWireColorsManager() = default;

TWireColorsManager::~TWireColorsManager()
{
    Clear();
}

QString TWireColorsManager::FileName() const
{
    if (!FFileName.isEmpty())
        return FFileName;
    return QDir(GetConfigFolder()).filePath(QStringLiteral("GlobalColors.xml"));
}

void TWireColorsManager::Load()
{
    const QString path = FileName();
    // A missing file leaves the lists as they are, unlike a broken one, which empties them.
    if (!QFileInfo::exists(path))
        return;
    try {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open %1").arg(path));
        const QByteArray data = f.readAll();
        pugi::xml_document doc;
        if (!ParseBoundedXml(doc, data, pugi::parse_default))
            throw Exception(QStringLiteral("Malformed %1").arg(path));
        const pugi::xml_node root = doc.document_element();
        // An absent section gives a null node, over which the loops run zero times, so a file with
        // only some sections still loads.
        ReadList(root.child("recentColors"), FRecentColors);
        ReadList(root.child("favoriteColors"), FFavoriteColors);
        for (pugi::xml_node e = root.child("expandModes").first_child(); e; e = e.next_sibling())
            for (int i = 0; i < 3; ++i)
                if (QString::fromUtf8(e.text().get()).trimmed() == QLatin1String(kExpandNames[i]))
                    FExpandModes |= kExpandValues[i];
    } catch (...) {
        // A broken file means no swatches at all; the next save replaces it.
        Clear();
    }
}

void TWireColorsManager::Save()
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("Wirefold");
        root.append_attribute("version").set_value("1.0");
        WriteList(root.append_child("recentColors"), "recentColors", FRecentColors);
        WriteList(root.append_child("favoriteColors"), "favoriteColors", FFavoriteColors);
        pugi::xml_node modes = root.append_child("expandModes");
        for (int i = 0; i < 3; ++i)
            if (FExpandModes.testFlag(kExpandValues[i]))
                modes.append_child("expandMode").text().set(kExpandNames[i]);
        std::ostringstream out;
        doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        const QString path = FileName();
        // QSaveFile does not create folders, so the path has to exist before the open.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Written whole to a temporary file and renamed over the old one.
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return;
        const std::string text = out.str();
        f.write(text.data(), qint64(text.size()));
        // Only the commit replaces the file; leaving the scope before it discards the temporary
        // one and keeps the old contents.
        f.commit();
    } catch (...) {
        // The colours of this session stay in use; only the file is not renewed.
        LogHandledException(QStringLiteral("TWireColorsManager.Save"));
    }
}

// The box is not owned and stays registered here, so IsPopup remains true until SetCurrentColorBox
// is given null. That must happen before the box is destroyed.
void TWireColorsManager::Close()
{
    if (IColorPopupBox* box = FCurrentColorBox)
        box->ClosePopup();
}

// Frees the colours, so raw pointers taken from the lists are invalid afterwards. The file name
// and the current box are kept.
void TWireColorsManager::Clear()
{
    FRecentColors.clear();
    FFavoriteColors.clear();
    FExpandModes = {};
}

TWireColorsManager& ColorsManager()
{
    static TWireColorsManager manager;
    return manager;
}
