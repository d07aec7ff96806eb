/*
 * FakePageLayer owns a document and an editor and hands out pointers to both, so code given the
 * layer reads its platform and orientation from Doc while its calls to the editor pile up as text
 * in Calls, in call order. Tests set the public fields directly; nothing here empties Calls
 * between steps.
 */
#pragma once
// A page document of a chosen platform, a worker editor that records what components tell
// it, and a page layer over both, for the component and kind tests.
#include <QSize>
#include <QStringList>

#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerInterface.h"

class FakePageDocument : public TWirePageDocument {
public:
    TWirePlatform Platform = TWirePlatform::WtWeb;
    TWireScreenOrientation Orientation = TWireScreenOrientation::WoPortrait;
    TWireScreenOrientation GetScreenOrientation() const override { return Orientation; }
    QSize PageSize() const override { return QSize(1200, 800); }
    TWirePlatform GetWirePlatform() const override { return Platform; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return QString(); }
};

class RecordingEditor : public IWorkerEditor {
public:
    QStringList Calls;
    // The flag is written as a number and the third argument is dropped: showing "Width" records
    // "display:Width=1", hiding it "display:Width=0".
    void DisplayPropertiesInInspector(const QString& n, bool v, bool) override
    {
        Calls << QStringLiteral("display:%1=%2").arg(n).arg(v);
    }
    void EnabledPropertiesInInspector(const QString& n, bool e) override
    {
        Calls << QStringLiteral("enable:%1=%2").arg(n).arg(e);
    }
    void UpdateSelection(bool) override { Calls << QStringLiteral("selection"); }
    // Keeps the names alone, in the order given: Left and Top become "changed:Left,Top".
    void NotifyPropertiesChange(TWireComponent*, const QStringList& names, bool) override
    {
        Calls << QStringLiteral("changed:") + names.join(QLatin1Char(','));
    }
};

class FakePageLayer : public IPageWorkerLayer {
public:
    explicit FakePageLayer(TWirePlatform p = TWirePlatform::WtWeb) { Doc.Platform = p; }
    FakePageDocument Doc;
    RecordingEditor Editor;
    bool Preview = false;
    bool GetIsPreview() const override { return Preview; }
    TWirePlatform GetPageDocumentPlatform() const override { return Doc.Platform; }
    // The cast lets a const getter return a mutable document; writing through it is valid as long
    // as the layer object itself is not const.
    TWirePageDocument* GetPageDocument() const override { return const_cast<FakePageDocument*>(&Doc); }
    float GetScaleValue() const override { return 1; }
    IWorkerEditor* GetWorkerEditor() const override { return const_cast<RecordingEditor*>(&Editor); }
    TWirePage* GetCurrentPage() const override { return nullptr; }
};
