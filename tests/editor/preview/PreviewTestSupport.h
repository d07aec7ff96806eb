#pragma once
// A page on the editor's canvas with its components in the preview state and the
// player's clock in manual time: tests start interactions, advance the clock and read
// the components at chosen instants.
#include <QString>
#include <gtest/gtest.h>
#include <memory>

#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "editor/preview/UWireTimeline.h"
#include "support/ProjectFixture.h"

// Registers the built kinds and the test fakes of the container kinds, once.
void EnsurePreviewEnvironment();

QString PreviewCtl(const QString& AID, const QString& AType, int AX, int AY, int AW, int AH, int AZ);

class TPlayerFixture : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A new canvas (Area) with its page worker, empty.
    void MakeCanvas();
    // Loads a page of the controls and puts its components into the preview state.
    void LoadControls(const QString& AControls);
    TWireComponent* Com(const QString& AID) const;
    // A new command of the target on the source's first entry for the event.
    TInteractiveRecord Add(TWireComponent* ASource, TWireComponent* ATarget, const QString& ACmdName,
                           const QString& AEvent = QStringLiteral("atClick"));
    static void Set(TInteractiveCommand* ACmd, const QString& AName, const QVariant& AValue);
    void Fire(TWireComponent* ASource, const QString& AEvent = QStringLiteral("atClick"));
    void Advance(qint64 AMs) { TWireTimeline::Instance()->Advance(AMs); }
    qint64 Now() const { return TWireTimeline::Instance()->Now(); }
    // Leaves the preview state: every component takes back what the run changed.
    void EndPreview();

    testsupport::TTestDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
    TInteractiveManager* Manager = nullptr;
    int FinishCount = 0;
    int TerminateFinishCount = 0;
};
