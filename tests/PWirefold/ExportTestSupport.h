#pragma once
// A page canvas over a test project with every built kind, and pages made from controls,
// for the page picture tests.
#include <QImage>
#include <QString>
#include <memory>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "support/ProjectFixture.h"

void EnsureExportEnvironment();

// A "control" element.
QString ExportCtl(const QString& AID, const QString& AType, int AX, int AY, int AW, int AH, int AZ,
                  const QString& AExtraAttributes = QString(), const QString& AInner = QString());

struct TExportFixture {
    explicit TExportFixture(TWirePlatform APlatform, QSize ADefaultPageSize);
    ~TExportFixture();

    // A page of the project holding the controls, W x H (below AParent, the root when none).
    TWirePage* AddPage(const QString& ATitle, const QString& AControls, int AW, int AH,
                       const QString& ABackground = QString(), TWireAbstractNode* AParent = nullptr);
    // A page whose stored data is the text as it is.
    TWirePage* AddRawPage(const QString& ATitle, const QByteArray& AData, TWireAbstractNode* AParent = nullptr);

    testsupport::TTestDocument Doc;
    TWirePlatform Platform;
    TWireProjectParams Params;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
};

// The share of pixels whose channels differ by more than ATolerance (0 to 1); 1 when the
// sizes differ.
double DifferingShare(const QImage& A, const QImage& B, int ATolerance);
