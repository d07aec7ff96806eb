// Paths that try the client's service-call conventions: envelopes with any code, and
// replies that are no envelope at all.
#include "StandInServer.h"

namespace {

// The received parameters, so that a client test can read them from the reply as well.
nlohmann::ordered_json PairsObject(const StandInPairs& pairs)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& p : pairs)
        j[p.first] = p.second;
    return j;
}

// "code" and "message" from the query or the form fields.
std::string Parameter(const StandInRequest& r, const std::string& name)
{
    return r.hasField(name) ? r.fieldValue(name) : r.queryValue(name);
}

int CodeOf(const std::string& text)
{
    int code = 0;
    bool negative = false;
    size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        code = code * 10 + (text[i] - '0');
    return negative ? -code : code;
}

} // namespace

void AddServiceCallRoutes(StandInServer& server)
{
    // An envelope whose code and message the caller chooses ("code", "message"); its
    // payload holds the query and the form fields that arrived.
    server.addRoute("*", "/test/envelope", { [](const StandInRequest& r, StandInServer&) {
        nlohmann::ordered_json payload;
        payload["method"] = r.method;
        payload["query"] = PairsObject(r.query);
        payload["fields"] = PairsObject(r.fields);
        return StandInServer::envelope(payload, CodeOf(Parameter(r, "code")), Parameter(r, "message"));
    } });
    // Answers with the text of the parameter "body" exactly as given, as JSON.
    server.addRoute("*", "/test/raw", { [](const StandInRequest& r, StandInServer&) {
        StandInReply reply;
        reply.body = Parameter(r, "body");
        return reply;
    } });
}
