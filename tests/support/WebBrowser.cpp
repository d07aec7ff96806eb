/*
 * Drives a browser by sending JSON over HTTP to a ChromeDriver process on a local port. Start
 * launches the driver and opens one session, whose id goes into the path of the later commands;
 * Call sends them and unwraps the reply, and the page actions build on it. Start must have
 * returned true before any of them, since the client exists only after a launch. Failed commands
 * are reported as test failures, not as return codes.
 */
#include "support/WebBrowser.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

bool TWebBrowser::Start(QString& AWhy)
{
    // Launch runs once: success fills FSession and failure fills FWhy, and either one blocks
    // another try, so a failed start is not repeated for each test.
    if (FSession.empty() && FWhy.isEmpty())
        Launch(FWhy);
    AWhy = FWhy;
    return !FSession.empty();
}

void TWebBrowser::Launch(QString& AWhy)
{
    const QString driver = QStandardPaths::findExecutable("chromedriver");
    const QString browser = QStandardPaths::findExecutable("chromium");
    if (driver.isEmpty() || browser.isEmpty()) {
        AWhy = "chromium and chromedriver are not installed";
        return;
    }
    // The browser makes a socket below the temporary folder, whose path may take no more
    // than a hundred-odd bytes: a test sandbox's folder may be too deep for it.
    FTemporary = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/wfweb-XXXXXX"));
    if (!FTemporary->isValid()) {
        AWhy = "no temporary folder for the browser";
        return;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set only in the driver's environment; the browser inherits it as the driver's child, and the
    // test process keeps its own.
    environment.insert(QStringLiteral("TMPDIR"), FTemporary->path());
    FPort = FreePort();
    FDriver = std::make_unique<TChildProcess>();
    if (!FDriver->Start(driver, {QStringLiteral("--port=%1").arg(FPort)}, environment)) {
        AWhy = "chromedriver does not start";
        return;
    }
    FClient = std::make_unique<httplib::Client>("127.0.0.1", FPort);
    FClient->set_read_timeout(60, 0);
    // Waits until the driver answers, with up to 100 pauses of 100 ms, about 10 s. Running out is
    // not handled here: the session request below then fails and gives the reason.
    for (int i = 0; i < 100 && !FClient->Get("/status"); ++i)
        QThread::msleep(100);
    const nlohmann::json caps = {
        {"capabilities",
         {{"alwaysMatch",
           {{"browserName", "chrome"},
            {"goog:chromeOptions",
             {{"binary", browser.toStdString()},
              {"args", {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                        "--window-size=900,900", "--allow-file-access-from-files"}}}}}}}}};
    auto r = FClient->Post("/session", caps.dump(), "application/json");
    if (!r || r->status != 200) {
        AWhy = "the browser does not start: " + QString::fromStdString(r ? r->body : std::string("no reply"));
        return;
    }
    FSession = nlohmann::json::parse(r->body)["value"]["sessionId"].get<std::string>();
}

TWebBrowser::~TWebBrowser()
{
    // Ends the session while the driver still runs, as the members are destroyed only after this
    // body.
    if (!FSession.empty())
        FClient->Delete("/session/" + FSession);
    // The driver's process is ended by its own destructor.
}

nlohmann::json TWebBrowser::Call(const std::string& AMethod, const std::string& APath, const nlohmann::json& ABody)
{
    const std::string path = "/session/" + FSession + APath;
    // Any method but GET goes out as POST. A null body becomes an empty object, because WebDriver
    // expects a JSON object even for commands without parameters, such as a click.
    auto r = AMethod == "GET" ? FClient->Get(path)
                              : FClient->Post(path, ABody.is_null() ? "{}" : ABody.dump(), "application/json");
    EXPECT_TRUE(r) << APath;
    if (!r)
        return {};
    EXPECT_EQ(r->status, 200) << APath << " " << r->body;
    return nlohmann::json::parse(r->body)["value"];
}

void TWebBrowser::Open(const std::string& AURL)
{
    Call("POST", "/url", {{"url", AURL}});
}

std::string TWebBrowser::Script(const std::string& AScript)
{
    const nlohmann::json v = Call("POST", "/execute/sync", {{"script", AScript}, {"args", nlohmann::json::array()}});
    // A string comes back bare and anything else as JSON text: true gives "true", 3 gives "3",
    // null gives "null". WaitFor compares against this form.
    return v.is_string() ? v.get<std::string>() : v.dump();
}

std::string TWebBrowser::Element(const std::string& ASelector)
{
    const nlohmann::json el = Call("POST", "/element", {{"using", "css selector"}, {"value", ASelector}});
    // A found element arrives as an object with a single member, so its value is the id whatever
    // the key is called.
    return el.is_object() && !el.empty() && el.begin().value().is_string() ? el.begin().value().get<std::string>()
                                                                          : std::string();
}

void TWebBrowser::Click(const std::string& ASelector)
{
    const std::string id = Element(ASelector);
    // ASSERT leaves only this function; the calling test runs on unless it checks for the failure.
    ASSERT_FALSE(id.empty()) << ASelector;
    Call("POST", "/element/" + id + "/click");
}

void TWebBrowser::Type(const std::string& ASelector, const std::string& AText)
{
    const std::string id = Element(ASelector);
    ASSERT_FALSE(id.empty()) << ASelector;
    Call("POST", "/element/" + id + "/value", {{"text", AText}});
}

void TWebBrowser::Hover(const std::string& ASelector)
{
    const std::string id = Element(ASelector);
    ASSERT_FALSE(id.empty()) << ASelector;
    // The key is the WebDriver standard's fixed name for an element reference; with such an
    // origin, offsets count from the element's centre.
    PointerTo({{"element-6066-11e4-a52e-4f735466cecf", id}}, 0, 0);
}

void TWebBrowser::PointerTo(const nlohmann::json& AOrigin, int AX, int AY)
{
    const nlohmann::json move = {{"type", "pointerMove"}, {"duration", 0}, {"origin", AOrigin}, {"x", AX}, {"y", AY}};
    Call("POST", "/actions",
         {{"actions",
           {{{"type", "pointer"}, {"id", "mouse"}, {"parameters", {{"pointerType", "mouse"}}}, {"actions", {move}}}}}});
}

void TWebBrowser::Screenshot(const char* AName)
{
    const nlohmann::json shot = Call("GET", "/screenshot");
    ASSERT_TRUE(shot.is_string());
    QFile out(QStringLiteral("%1/%2").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(AName)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromBase64(QByteArray::fromStdString(shot.get<std::string>())));
}

bool TWebBrowser::WaitFor(const std::string& AScript, const std::string& AValue)
{
    // Up to 300 tries with 100 ms pauses, so 30 s plus the time of the scripts. The pauses block
    // this thread without running Qt events.
    for (int i = 0; i < 300; ++i) {
        if (Script(AScript) == AValue)
            return true;
        QThread::msleep(100);
    }
    return false;
}

} // namespace testsupport
