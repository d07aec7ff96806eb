#pragma once
// A client of the stand-in under test that waits as long as a loaded machine or a
// sanitizer build may need for a large body: a slow answer must fail a test by what it
// says, not by the HTTP library's five-second default.
#include <httplib.h>

inline httplib::Client LocalClient(int APort)
{
    httplib::Client client("127.0.0.1", APort);
    client.set_connection_timeout(30);
    // A style library of 5,000 styles took near two minutes under AddressSanitizer.
    client.set_read_timeout(300);
    client.set_write_timeout(300);
    return client;
}
