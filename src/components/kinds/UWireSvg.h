#pragma once
// The SVG picture: a vector picture read from an SVG file the user picks (a copy of it in the
// temporary folder), drawn in the component's colour; a placeholder box while there is none.
// Files with entities or references outside the document are refused and mark the
// component bad (its placeholder label turns red).
#include <QByteArray>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <functional>

#include "components/kinds/UWireBasicControls.h"
#include "components/model/UWireComBase.h"

// The open dialog that picks an SVG file; the path chosen, or empty when cancelled.
using TSvgFilePicker = std::function<QString()>;
void SetSvgFilePicker(TSvgFilePicker APicker);
TSvgFilePicker GetSvgFilePicker();

class TWireSvg : public TWireComponent {
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
public:
    // Changes that wait for the next paint.
    using TPropChangeAction = TSvgPropChangeAction;
    using enum TSvgPropChangeAction;

    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    QString URL() const { return FURL; }
    // Takes an existing file other than the current one; an empty path or a missing file
    // changes nothing.
    void SetURL(const QString& AValue);
    // Other parts of the program hand a file over here: it is imported like a chosen one.
    void SetSourceURL(const QString& APath) { ImportSvgFile(APath); }
    // A ".svg" file (any case) is copied into the temporary folder under a new name and used.
    void ImportSvgFile(const QString& APath);
    void ChooseSvgFile();
    bool IsBadSVG() const { return FIsBadSVG; }
    // The picture read from the file; empty while there is none.
    const QByteArray& SvgData() const { return FSvgData; }
    int PendingChanges() const { return FPropChangeActions; }

    void SetColor(TAlphaColor AValue) override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void PropertyToXML(pugi::xml_node AComNode) override;
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void PrepareDraw(QPainter& ACanvas) override;
    void DrawComponent(QPainter& ACanvas) override;
    void InitInteractiveCmdsSupported() override;
    void DoDoubleClickAfterSelected();

private:
    void LoadPicture();
    void DrawPlaceholder(QPainter& ACanvas);

    QString FURL;
    int FPropChangeActions = 0;
    bool FIsBadSVG = false;
    QByteArray FSvgData;
    // The file last read into the picture.
    QString FLoadedURL;
    QString FLabelCaption;
    QFont FLabelFont;
    QSizeF FLabelSize;
};
