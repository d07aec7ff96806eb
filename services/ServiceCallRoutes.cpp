// Paths that try the client's service-call conventions: envelopes with any code, and
// replies that are no envelope at all.
#include "StandInServer.h"
#include <charconv>
#include <nlohmann/json.hpp>

namespace {

// "code" and "message" from the query or the form fields.
std::string Parameter(const StandInRequest& r, const std::string& name)
{
    return r.hasField(name) ? r.fieldValue(name) : r.queryValue(name);
}

// The leading integer of the text; 0 when there is none or it does not fit.
int CodeOf(const std::string& text)
{
    int code = 0;
    std::from_chars(text.data(), text.data() + text.size(), code);
    return code;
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
