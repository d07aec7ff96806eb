// Every service path the client calls is served by the stand-in: the endpoints of the
// address catalogue (taken from the catalogue itself) and the hand-off paths (taken from
// the client's own constants) and the design paths (written into its calls, so listed
// here) each answer an envelope with "code", never "no service".
#include "AccountService.h"
#include "StandInServer.h"
#include "Tavren/Service/UURLHelper.h"
#include "online/UVexoModel.h"
#include "online/design/UDesignSystemUtils.h"
#include "online/design/UDesignTypes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QUrl>

namespace {

using Json = nlohmann::json;

class AddressCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
        FToken = FServer->accounts()->NewSession(FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann"));
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    void TearDown() override
    {
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        TURLHelper::RefreshURLs(mslEnglish);
        FServer->stop();
    }
    // What the stand-in answers for the path by any of the methods: the first envelope
    // that is not "no service at this path", else why none was.
    std::string Served(const std::string& APath)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        std::string last = "no answer";
        for (const char* method : {"GET", "POST", "PUT"}) {
            httplib::Request request;
            request.method = method;
            request.path = APath + (APath.find('?') == std::string::npos ? "?" : "&") + "Token=" + FToken;
            auto res = client.send(request);
            if (!res) {
                last = std::string(method) + ": no reply";
                continue;
            }
            const Json reply = Json::parse(res->body, nullptr, false);
            if (!reply.is_object() || !reply.contains("code")) {
                last = std::string(method) + ": no envelope: " + res->body.substr(0, 80);
                continue;
            }
            if (res->status == 404 && reply.value("message", std::string()).rfind("No service at", 0) == 0) {
                last = std::string(method) + ": " + reply.value("message", std::string());
                continue;
            }
            return {};
        }
        return last;
    }
    // The path of an address on the stand-in, with its "%s" parts filled.
    std::string PathOf(const QString& AURL) const
    {
        const QUrl url(FormatURL(AURL, {QStringLiteral("0123456789abcdef01234567"), QStringLiteral("0123456789abcdef01234568")}));
        return url.path(QUrl::FullyEncoded).toStdString();
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::string FToken;
};

// Endpoints of the catalogue that no client calls yet, so the stand-in need not serve
// them: three account and team texts nothing asks for. A client that starts to call one
// takes it out of this table.
const char* const KNotCalledYet[] = {
    "/user/resetpassword", "/team/userinfo", "/project/all",
};

TEST_F(AddressCatalogueTest, EveryEndpointOfTheCatalogueIsServed)
{
    const QStringList endpoints = ServiceEndpointURLs();
    // The catalogue is large; a short list means the walk lost its way, not that it passed.
    ASSERT_GT(endpoints.size(), 90);
    const QString prefix = FServer->baseUrl() + QStringLiteral("/v6");
    QStringList notCalled;
    for (const char* path : KNotCalledYet)
        notCalled << prefix + QString::fromLatin1(path);
    for (const QString& skipped : notCalled)
        EXPECT_TRUE(endpoints.contains(skipped)) << "no longer in the catalogue: " << skipped.toStdString();
    int walked = 0;
    for (const QString& endpoint : endpoints) {
        ASSERT_TRUE(endpoint.startsWith(prefix + QLatin1Char('/'))) << endpoint.toStdString();
        if (notCalled.contains(endpoint))
            continue;
        EXPECT_EQ(Served(PathOf(endpoint)), "") << endpoint.toStdString();
        ++walked;
    }
    EXPECT_GT(walked, 70);
}

TEST_F(AddressCatalogueTest, EveryHandOffPathIsServed)
{
    const char* const paths[] = {TVexoModel::KLoginPath,          TVexoModel::KLoadTeamsPath,
                                 TVexoModel::KLoadProjectsPath,   TVexoModel::KLoadSubProjectsPath,
                                 TVexoModel::KCreateProjectPath,  TVexoModel::KUploadNewProjectPath,
                                 TVexoModel::KUpdateProjectPath,  TVexoModel::KCheckShouldUpdatePath};
    SetServiceAddress(TServiceAddress::saHandOffApiHost, FServer->baseUrl() + QStringLiteral("/vexo/api"));
    const QString base = TVexoModel::ApiBaseURL();
    SetServiceAddress(TServiceAddress::saHandOffApiHost, QString());
    for (const char* path : paths)
        EXPECT_EQ(Served(PathOf(base + QString::fromLatin1(path))), "") << path;
}

TEST_F(AddressCatalogueTest, EveryDesignPathIsServed)
{
    // The design client writes its paths into its calls; these are the paths it builds.
    const QString lib = QStringLiteral("0123456789abcdef01234567");
    const QString section = QStringLiteral("0123456789abcdef01234568");
    const QString kind = EntityTypeSegment(TEntityType::rtColor);
    const QString paths[] = {QStringLiteral("/v1/user/signin"),
                             QStringLiteral("/v1/lib/libList"),
                             QStringLiteral("/v1/lib/") + lib,
                             QStringLiteral("/v1/lib/%1/add/%2").arg(lib, kind),
                             QStringLiteral("/v1/lib/%1/add/%2/%3").arg(lib, kind, section),
                             QStringLiteral("/v1/lib/%1/notify").arg(lib),
                             QStringLiteral("/v1/uploadFiles"),
                             QStringLiteral("/v1/uploadComponentFiles")};
    SetServiceAddress(TServiceAddress::saDesignApiHost, FServer->baseUrl() + QStringLiteral("/design"));
    for (const QString& path : paths)
        EXPECT_EQ(Served(PathOf(TDesignUtils::ServiceURL(path))), "") << path.toStdString();
    SetServiceAddress(TServiceAddress::saDesignApiHost, QString());
}

} // namespace
