#pragma once
// Component kinds of a quick-preview fixture page: a text label, a panel, a pop-up menu and
// an icon-font glyph, each noting the thread it was built on.
#include <QPainter>
#include <QThread>
#include <atomic>
#include <mutex>
#include <set>

#include "components/model/UBasicComReader.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireIconAssets.h"
#include "components/model/UWireTextComponent.h"

// The threads components were built on.
struct TBuildThreads {
    static std::mutex& Lock()
    {
        static std::mutex m;
        return m;
    }
    static std::set<QThread*>& Threads()
    {
        static std::set<QThread*> s;
        return s;
    }
    static void Note()
    {
        std::lock_guard<std::mutex> l(Lock());
        Threads().insert(QThread::currentThread());
    }
};

class TPreviewLabel : public TWireTextComponent {
    Q_OBJECT
    Q_PROPERTY(QString MultilineText READ MultilineText WRITE SetMultilineText)
public:
    void AfterConstructionHook() override { TBuildThreads::Note(); }

protected:
    void DrawComponent(QPainter& ACanvas) override
    {
        ApplyCanvasFont(ACanvas);
        DrawWireText(ACanvas, TextRect(), TextLayout(), Text());
    }
};

class TPreviewPanel : public TWirePanelGroupBase {
    Q_OBJECT
public:
    void AfterConstructionHook() override { TBuildThreads::Note(); }
};

class TPreviewPopup : public TWireInvisualInteractiveCom {
    Q_OBJECT
public:
    void AfterConstructionHook() override { TBuildThreads::Note(); }
};

// Shows an icon-font glyph: the "icon" child holds the glyph's text form, the colour the
// glyph's tint.
class TPreviewIcon : public TWireComponent {
    Q_OBJECT
public:
    void AfterConstructionHook() override { TBuildThreads::Note(); }
    TSvgAssetData Glyph;

    void XMLToProperty(const pugi::xml_node& AComNode) override
    {
        TWireComponent::XMLToProperty(AComNode);
        Glyph.ParseValue(QString::fromUtf8(AComNode.child("icon").text().get()));
    }

protected:
    void DrawComponent(QPainter& ACanvas) override
    {
        const QImage img = RenderSvgFile(Glyph.GetURL(), Size().toSize(), GetColor());
        if (!img.isNull())
            ACanvas.drawImage(QPointF(0, 0), img);
    }
};

// Registers the kinds and loads what components need (language, catalogue, fonts).
void EnsurePreviewEnvironment();
