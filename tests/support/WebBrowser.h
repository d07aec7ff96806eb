#pragma once
// A headless Chromium driven through ChromeDriver's WebDriver endpoint, for the tests that
// play a page in a real browser (an exported HTML package, a page of the stand-in).
// Started on the first Start; a machine without chromium and chromedriver has none, and
// Start says why.
#include "support/ChildProcess.h"

#include <QString>
#include <QTemporaryDir>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

class TWebBrowser {
public:
    TWebBrowser() = default;
    ~TWebBrowser();
    TWebBrowser(const TWebBrowser&) = delete;
    TWebBrowser& operator=(const TWebBrowser&) = delete;

    // Starts the browser the first time; later calls answer as that first one did.
    bool Start(QString& AWhy);

    // A WebDriver command of the session (a failure is a test failure); its "value".
    nlohmann::json Call(const std::string& AMethod, const std::string& APath, const nlohmann::json& ABody = {});
    // Opens an address.
    void Open(const std::string& AURL);
    std::string Script(const std::string& AScript);
    // The WebDriver reference of the first element the selector matches (empty when none).
    std::string Element(const std::string& ASelector);
    void Click(const std::string& ASelector);
    // Keys typed into the element, as a user types them.
    void Type(const std::string& ASelector, const std::string& AText);
    // The pointer moved onto the element's centre, or to a point of the window.
    void Hover(const std::string& ASelector);
    void MoveTo(int AX, int AY) { PointerTo("viewport", AX, AY); }
    void PointerTo(const nlohmann::json& AOrigin, int AX, int AY);
    // Saved beside the build as a test artefact.
    void Screenshot(const char* AName);
    // Whether the script comes to answer AValue within a generous time.
    bool WaitFor(const std::string& AScript, const std::string& AValue);

private:
    void Launch(QString& AWhy);

    // The browser's temporary files: a folder of a short path, as its sockets need.
    std::unique_ptr<QTemporaryDir> FTemporary;
    // The driver's process; it starts the browser as a child of its own.
    std::unique_ptr<TChildProcess> FDriver;
    int FPort = 0;
    std::unique_ptr<httplib::Client> FClient;
    std::string FSession;
    QString FWhy;
};

} // namespace testsupport
