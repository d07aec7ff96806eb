/*
 * Builds an in-memory project and a shown canvas view for benches that draw or export its pages.
 * The base controls of each page are generated by formula, so every run gets the same ones, and
 * the XML goes straight into the document's store under the page's path. One worker in the view
 * supplies the parameters with which the pages are later turned into render inputs. The project is
 * held by a shared pointer whose release also clears the caller's global.
 */
#pragma once
// A 200-page mobile project of 150 components a page on a canvas, for the page picture
// and export benches. AExtra adds controls to page P (links, interactions).
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "CanvasBenchSupport.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "components/kinds/factory/UWireKindTable.h"

namespace benchpages {

constexpr int kPages = 200;
constexpr int kComponents = 150;

inline QString PageControls(int APage)
{
    static const char* kinds[] = {"Label", "Button", "Shape", "TextInput", "CheckBox", "Circle", "ProgressBar", "RadioButton"};
    QString s;
    for (int i = 0; i < kComponents; ++i) {
        // Multiplying by 37 and 53 scatters neighbours instead of stacking them, and the page
        // number shifts the pattern: component 10 of page 3 lands at x = 403 % 260 = 143, y = 551
        // % 600 = 551.
        const int x = (i * 37 + APage * 11) % 260, y = (i * 53 + APage * 7) % 600;
        s += QStringLiteral(R"(<control controlID="c%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%1"/>)")
                 .arg(i)
                 .arg(QLatin1String(kinds[(i + APage) % 8]))
                 .arg(x)
                 .arg(y)
                 .arg(60 + i % 50)
                 .arg(20 + i % 30);
    }
    return s;
}

struct TProject {
    benchcanvas::TBenchDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
    TWireProjectParams Params;
    std::vector<TWirePage*> Pages;

    explicit TProject(std::function<QString(int)> AExtra = nullptr)
    {
        Area = std::make_unique<TWirePageWorkScrollArea>();
        Area->resize(900, 700);
        Area->show();
        Params.WirePlatform = TWirePlatform::WtMobile;
        Params.FDefaultPageSize = QSize(375, 667);
        Worker = new TWirePageWorker(Area.get(), QSizeF(900, 700), Params);
        Worker->setVisible(true);
        for (int p = 0; p < kPages; ++p) {
            const QByteArray xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtMobile" )"
                                                  R"(defaultW="375" defaultH="667" measureW="375" measureH="667" )"
                                                  R"(screenOrientation="WoPortrait"><controls>%1</controls></wireup>)")
                                       .arg(PageControls(p) + (AExtra ? AExtra(p) : QString()))
                                       .toUtf8();
            TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Page %1").arg(p));
            Doc.FStore.AddResource(page->GetPath(), xml);
            page->RecyclePage();
            // Adding under the same path replaces the entry, so the store ends with exactly this
            // XML whatever RecyclePage left there.
            Doc.FStore.AddResource(page->GetPath(), xml);
            Pages.push_back(page);
        }
    }
    // The view goes while the document and its pages still exist.
    ~TProject() { Area.reset(); }

    std::vector<TPageRenderInput> Inputs()
    {
        std::vector<TPageRenderInput> in;
        for (TWirePage* page : Pages)
            in.push_back(TPageRenderInput::FromPage(page, Params, &Worker->Params()));
        return in;
    }
};

// The page benches' set-up: the canvas catalogue and every kind, then the project, which
// AGlobal names for the benchmarks until it goes.
inline std::shared_ptr<TProject> OpenProject(TProject*& AGlobal, std::function<QString(int)> AExtra = nullptr)
{
    benchcanvas::PrepareCanvasBench();
    RegisterWireKinds();
    // The deleter keeps a reference to AGlobal, so that variable must outlive the last copy of the
    // pointer; it is nulled before the project is destroyed.
    std::shared_ptr<TProject> project(new TProject(std::move(AExtra)), [&AGlobal](TProject* AProject) {
        AGlobal = nullptr;
        delete AProject;
    });
    AGlobal = project.get();
    return project;
}

} // namespace benchpages
